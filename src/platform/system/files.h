// Whole-file and folder operations as the handlers use them: every call answers with a plain result
// and never throws; a failure leaves what it could not do undone.
#pragma once

#include <cstdint>

#include "common/text.h"

namespace vantor {

enum class ReadFailure { none, missing, notRegular, tooLarge, unreadable };
struct FileContent {
    ByteBuffer bytes;
    ReadFailure failure = ReadFailure::none;
};
// The whole content of a regular file of at most maxSize bytes, or why it could not be had.
FileContent readWholeFile(const Text& path, std::uint64_t maxSize);
// The whole content of a regular file; empty when it is missing, unreadable or not a regular file.
ByteBuffer readFile(const Text& path);
// Creates or truncates the file and writes all of data into it.
bool writeFile(const Text& path, Bytes data);
// Writes data to a fresh file in the same folder and renames it over path, so that path holds
// either what it held before or all of data, never a part. A link of that name is replaced, not
// followed; a regular file of that name keeps its mode.
bool writeFileAtomically(const Text& path, Bytes data);
// Copies a regular file over whatever the destination held. Copying a file onto itself (under any
// spelling of its path) is refused and leaves it unchanged.
bool copyFile(const Text& from, const Text& to);
// Removes a file (a symbolic link is removed as a link); refuses a folder.
bool deleteFile(const Text& path);
// True for a regular file (or a link to one).
bool fileExists(const Text& path);
// Same device and inode; false when either is missing.
bool isSameFile(const Text& a, const Text& b);

bool changeCurrentDirectory(const Text& path);
// Creates one folder level with mode 0700; false when it exists already or cannot be made.
bool createDirectory(const Text& path);
// Removes the folder and everything in it. Refuses an empty path, the root folder and a path that
// is itself a symbolic link; links inside the tree are removed as links, never followed.
bool deleteDirectoryTree(const Text& path);

}  // namespace vantor
