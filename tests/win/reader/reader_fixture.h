// The fixture the reader tests share: a private layout, a dialog answerer and a valid package
// with a library, an engine, support files and a small data file.
#pragma once

#include "reader_test_support.h"

#include <gtest/gtest.h>

namespace reader_test {

inline const std::string kEngine = bytesOf(20000, 1);
inline const std::string kConfig = bytesOf(700, 2);
inline const std::string kSupport1 = bytesOf(9000, 3);
inline const std::string kSupport2 = bytesOf(5000, 4);

class ReaderTest : public ::testing::Test {
protected:
    ReaderTest()
    {
        pkg.set(1, "impborl.dat", 4, libraryBytes());
        pkg.set(6, "Saver.scr", 2, kEngine, true);
        pkg.set(7, "saver.cfg", 5, kConfig);
        DataFileBuilder data({{"saver.swf", bytesOf(3000, 5)}});
        data.layout();
        dataFileBytes = data.bytes();
        pkg.set(8, "saver.ssd", 4, dataFileBytes);
        pkg.set(9, "saver1.dll", 5, kSupport1, true);
        pkg.set(10, "saver2.dll", 5, kSupport2, true);
    }

    // Writes the package copy as it stands; layout() first unless the test changed the table.
    void writeCopy(bool relayout = true)
    {
        if (relayout)
            pkg.layout();
        copyBytes = pkg.bytes();
        winsys_test::writeFile(layout.work() + "temp.dat", copyBytes);
    }

    std::string copyPath() const { return layout.work() + "temp.dat"; }

    Layout layout;
    DialogAnswerer dialogs;
    PackageBuilder pkg;
    std::string dataFileBytes;
    std::string copyBytes;
};

inline std::string problemWithFile(const std::string& file)
{
    return "Installation Error: " + file + "\r\n\r\nProblem with file " + file + ". ";
}

} // namespace reader_test
