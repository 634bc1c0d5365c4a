// Reading files handed to the program from outside (a pattern to plot, a guide
// to fill, a script to play, an analytics queue): only regular files, and only
// up to a size cap, so that a FIFO cannot stall a command, a device such as
// /dev/zero cannot fill the memory, and a folder gives a message rather than an
// exception.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace sb {

// The whole of `path` into `text`; false with `error` set ("is not a regular
// file", "is larger than 16 MiB", ...) when it is not a regular file, larger than
// `maxBytes` or cannot be read.
bool readOutsideFile(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error);

// `path` opened for reading line by line, under the same rule; null with
// `error` set otherwise. The caller reads it in bounded pieces.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using OutsideStream = std::unique_ptr<std::FILE, FileCloser>;
OutsideStream openOutsideFile(const std::string& path, std::size_t maxBytes, std::string& error);

// "16 MiB", "256 KiB", "900 bytes": a cap as a message gives it.
std::string byteSize(std::size_t bytes);

} // namespace sb
