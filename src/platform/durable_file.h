#pragma once
// File helpers for the files the program rewrites or sets aside: a rewrite goes to a temporary
// file in the same folder, is flushed to the disk and renamed over the old one, so that a
// crash leaves either the old or the new contents, never a mixture.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace kelmar {

/// Local time as "yyyymmddhhmmss" from the system clock, for the names of copies set aside.
std::string fileStamp();

/// Used before setting a file aside: a path beside path that does not exist yet, path + suffix,
/// else path + suffix + "-1", "-2", ...
std::filesystem::path freshSidePath(const std::filesystem::path& path, const std::string& suffix);

/// Used by the database repair and the settings store: copies from, byte for byte, to a new
/// file to (refusing to overwrite anything) and flushes it to the disk.
Status copyFileDurably(const std::filesystem::path& from, const std::filesystem::path& to);

/// Used after writing or renaming: flushes a file or a folder entry to the disk.
Status syncPath(const std::filesystem::path& path, bool directory);

/// Used by the settings store: replaces the file at path with contents through a temporary
/// file in the same folder, fsync and rename. The new file has the permissions of the one
/// it replaces; a file written for the first time is private to the user.
Status writeFileAtomically(const std::filesystem::path& path, std::string_view contents);

/// Used by writers that rename a finished temporary file into place: rename, then fsync the
/// folder so that the new name survives a power cut.
Status renameDurably(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace kelmar
