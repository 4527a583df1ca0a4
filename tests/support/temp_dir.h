#pragma once

#include <string>
#include <string_view>

namespace orvex::test {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Returns path()/name.
    std::string file(std::string_view name) const;
    // Writes bytes to path()/name and returns that path.
    std::string write(std::string_view name, std::string_view bytes) const;

private:
    std::string path_;
};

// Returns the whole content of a file; fails the calling test when it cannot be read.
std::string ReadFile(const std::string& path);
// Appends bytes to a file, as a logger writing it would; fails the calling test when it cannot.
void AppendFile(const std::string& path, std::string_view bytes);

} // namespace orvex::test
