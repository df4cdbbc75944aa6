// Ticks allocate nothing: the global allocator counts while a run is timed.
#include <atomic>
#include <cstdlib>
#include <new>

#include "DesktopFixture.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
// Being volatile, the pointer must really be stored and read back, which keeps the compiler from
// dropping the new and delete pair in CounterSeesAnAllocation.
void* volatile escaped = nullptr;

}  // namespace

// The library's default new[] calls this one, so arrays are counted too. malloc(0) may return
// null, which would look like a failure here, so an empty request asks for one byte.
void* operator new(std::size_t size) {
    if (counting) {
        ++allocations;
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

class AllocationTest : public DesktopTest {};

TEST_F(AllocationTest, TicksAllocateNothing) {
    MakeDesktop(640, 480);
    LaunchAt(320, 240, 25, -4);
    counting = true;
    for (int i = 0; i < 5000; ++i) {
        desktop->Tick();
    }
    // Stopping and showing the disc again allocates nothing either.
    Stop();
    Stop();
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_NE(window->State().DiscX, 320) << "the ticks ran";
}

// Guards the other test: its zero would mean nothing if the replaced operator were not the one in
// use.
TEST_F(AllocationTest, CounterSeesAnAllocation) {
    counting = true;
    escaped = new int(1);
    counting = false;
    delete static_cast<int*>(escaped);
    // The exchange also sets the count back to zero, so this allocation is not carried into
    // another test.
    EXPECT_EQ(allocations.exchange(0), 1);
}

}  // namespace
