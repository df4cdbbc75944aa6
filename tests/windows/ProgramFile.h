#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The program as the build made it, named as Windows names files.
inline const wchar_t* const ProgramPath = L"" STREICHER_PROGRAM_PATH;

// The version resource of a file, whole; empty when it has none.
std::vector<std::byte> VersionResource(const std::wstring& path);
// A string of the resource's US English, Unicode table; empty when missing.
std::wstring VersionString(const std::vector<std::byte>& resource, const std::wstring& name);
// The resource's fixed part; null when missing.
const VS_FIXEDFILEINFO* FixedVersion(const std::vector<std::byte>& resource);
