#pragma once

// Helpers for tests of the log, the error report and the test runner: a
// private scratch folder, whole-file reads and writes and captured standard output.

#include <string>

namespace VantorraTest
{

// Asks ScratchFolder for a folder kept until the test process ends.
struct KeptUntilExit
{
};

// A fresh folder below the system temporary folder, removed with its
// contents when the object goes, or with KeptUntilExit when the process ends:
// for files whose resources outlive the test, such as a sprite sheet's
// texture (the registry keeps every sheet, a refused sheet's texture stays
// loaded, and every new graphics context loads them again from their files).
class ScratchFolder
{
public:
    ScratchFolder();
    explicit ScratchFolder(KeptUntilExit);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's path followed by "/" and the name.
    std::string File(const std::string& name) const;
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
    bool mKept = false;
};

// The whole file as bytes; empty when it cannot be read.
std::string ReadTextFile(const std::string& path);
// Replaces the file with exactly these bytes.
void WriteTextFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Captures everything written to standard output (stdio and file
// descriptor 1) from construction until Finish.
class StandardOutputCapture
{
public:
    StandardOutputCapture();
    ~StandardOutputCapture();
    StandardOutputCapture(const StandardOutputCapture&) = delete;
    StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

    std::string Finish();

private:
    bool mActive;
};

// Captures everything written to standard error (where error reports go)
// from construction until Finish.
class StandardErrorCapture
{
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    std::string Finish();

private:
    bool mActive;
};

} // namespace VantorraTest
