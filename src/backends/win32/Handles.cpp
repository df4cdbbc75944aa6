/*
 * Keeps a window class registered for as long as its object lives, under a name copied for
 * unregistering it.
 */
#include "backends/win32/Handles.h"

#include "platform/SysUtils.h"

namespace win32 {

RegisteredClass::RegisteredClass(const WNDCLASSEXW& windowClass)
    : name_(windowClass.lpszClassName), instance_(windowClass.hInstance) {
    // A throw here means the destructor never runs for a class that was not registered.
    if (RegisterClassExW(&windowClass) == 0) {
        platform::RaiseLastOSError();
    }
}

RegisteredClass::~RegisteredClass() {
    UnregisterClassW(name_.c_str(), instance_);
}

}  // namespace win32
