/*
 * Loads a file's version resource into a buffer and looks up strings and the fixed part in it.
 * VersionResource runs first; both lookups take its buffer and answer an empty one with an empty
 * result.
 */
#include "ProgramFile.h"

std::vector<std::byte> VersionResource(const std::wstring& path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    std::vector<std::byte> resource(size);
    // A failed read also ends in an empty buffer, so callers have one case to check.
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, resource.data())) {
        resource.clear();
    }
    return resource;
}

std::wstring VersionString(const std::vector<std::byte>& resource, const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = L"\\StringFileInfo\\040904B0\\" + name;
    if (resource.empty() || !VerQueryValueW(resource.data(), key.c_str(), &value, &length) || length == 0) {
        return {};
    }
    // The length counts the terminating null.
    return {static_cast<const wchar_t*>(value), length - 1};
}

const VS_FIXEDFILEINFO* FixedVersion(const std::vector<std::byte>& resource) {
    void* value = nullptr;
    UINT length = 0;
    if (resource.empty() || !VerQueryValueW(resource.data(), L"\\", &value, &length) ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        return nullptr;
    }
    // The pointer leads into the caller's buffer and is valid only as long as that is.
    return static_cast<const VS_FIXEDFILEINFO*>(value);
}
