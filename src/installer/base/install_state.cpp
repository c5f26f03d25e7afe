// The process-wide install state. showStatus and stepProgress are defined by the installer window
// (forms/fInstall.cpp), the layer that owns the controls they drive.
#include "base/install_state.h"

InstallState& installState()
{
    static InstallState state;
    return state;
}
