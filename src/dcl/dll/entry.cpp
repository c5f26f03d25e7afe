// impborl.dll's entry point: there is no C runtime to start, so it only builds the lookup tables
// the codec keeps in memory, once when the library is loaded.
#include "runtime_tables.hpp"

#include <windows.h>

namespace dcl::detail {
namespace {

// Zero-filled sections: they cost the file no bytes.
LiteralDecodeTable loadedLiteralDecode;
CrcTables loadedCrcTables;

}  // namespace

const LiteralDecodeTable& literalDecodeTable() { return loadedLiteralDecode; }
const CrcTables& crcTables() { return loadedCrcTables; }

}  // namespace dcl::detail

extern "C" BOOL WINAPI DllMainCRTStartup(HINSTANCE instance, DWORD reason, void* /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        dcl::detail::buildLiteralDecode(dcl::detail::loadedLiteralDecode);
        dcl::detail::buildCrcTables(dcl::detail::loadedCrcTables);
    }
    return TRUE;
}
