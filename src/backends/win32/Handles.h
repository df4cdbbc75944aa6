#pragma once

#include "backends/win32/WindowsApi.h"

#include <memory>
#include <string>
#include <type_traits>

namespace win32 {

// Owners of the system's objects, so that a window half built is taken
// down as cleanly as a whole one.
struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct IconDeleter {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
struct WindowDeleter {
    void operator()(HWND window) const { DestroyWindow(window); }
};

using UniqueBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiObjectDeleter>;
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;
using UniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;
using UniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;

// A registered window class, unregistered with its owner.
class RegisteredClass {
public:
    // Throws the OS error when the class cannot be registered.
    explicit RegisteredClass(const WNDCLASSEXW& windowClass);
    ~RegisteredClass();
    RegisteredClass(const RegisteredClass&) = delete;
    RegisteredClass& operator=(const RegisteredClass&) = delete;

    const wchar_t* Name() const { return name_.c_str(); }

private:
    std::wstring name_;
    HINSTANCE instance_;
};

}  // namespace win32
