#include "log_views.h"

#include <atomic>

#include "zelkstat_process.h"

// An append-only list: a slot is never freed, so that a handler walking it
// never meets freed memory; a forgotten slot is taken again by the next log.
struct TLogViewSlot {
    TLogView View;
    std::atomic<const uint8_t*> Begin{nullptr};  // null: free, or not yet published
    std::atomic<bool> Taken{false};
    TLogViewSlot* Next = nullptr;
    int Index = 0;
};

namespace {

using TSlot = TLogViewSlot;

TSlot* TakeSlot() {
    for (TSlot* slot = ZelkstatProcess.Views.Slots.load(); slot; slot = slot->Next) {
        bool free = false;
        if (slot->Taken.compare_exchange_strong(free, true)) return slot;
    }
    TSlot* slot = new TSlot;
    slot->Taken = true;
    slot->Index = ZelkstatProcess.Views.SlotCount.fetch_add(1);
    slot->Next = ZelkstatProcess.Views.Slots.load();
    while (!ZelkstatProcess.Views.Slots.compare_exchange_weak(slot->Next, slot)) {
    }
    return slot;
}

TSlot* SlotAt(int index) {
    for (TSlot* slot = ZelkstatProcess.Views.Slots.load(); slot; slot = slot->Next)
        if (slot->Index == index) return slot;
    return nullptr;
}

}  // namespace

// Russian as every message of the tool; natively strerror has no word for it.
const char* const LogShrankText = "Файл стал короче, чем при открытии.";

int RememberLogView(const TLogView& view) {
    WatchLogFaults();
    TSlot* slot = TakeSlot();
    slot->View = view;
    slot->Begin.store(view.Begin, std::memory_order_release);
    return slot->Index;
}

void ForgetLogView(int slot) {
    if (TSlot* found = SlotAt(slot)) {
        found->Begin.store(nullptr, std::memory_order_release);
        found->Taken = false;
    }
}

const TLogView* LogViewAt(const void* address) {
    const auto byte = static_cast<const uint8_t*>(address);
    for (TSlot* slot = ZelkstatProcess.Views.Slots.load(std::memory_order_acquire); slot; slot = slot->Next) {
        const uint8_t* begin = slot->Begin.load(std::memory_order_acquire);
        if (begin && byte >= begin && byte < begin + slot->View.Size) return &slot->View;
    }
    return nullptr;
}

bool IsFirstLogFault() { return !ZelkstatProcess.Views.FaultTaken.exchange(true); }
