// Units GFXQueue and VQ_Queue: the two queues that carry work from interrupt
// context (mouse events, the 80 Hz tick, the sequencer) and from the program
// itself to the main loop, and PeekMsg, the main loop's dispatcher.
//
// GUI message queue: a ring of (message, routine) pairs over a fixed pool of
// 100 message records. A message runs once its time slice (in ticks of the
// 80 Hz time base SliceTime) has passed since it was queued; waiting messages
// rotate to the back of the ring.
// System queue: a ring of 20 parameterless jobs, each optionally tied to a
// gadget that carries the pending mark (GAD_INACTIVE) while its job waits.
//
// Both queues are allocation-free and never wait, so they are safe in
// interrupt context; every ring and pool update runs with interrupts
// disabled. When a queue is full, display-only work (VU meters, keyboard
// dots, readout refreshes: kind GFX_DISPLAY / SYS_DISPLAY) is refused or
// evicted first; transport and user work is never dropped, and only when
// nothing can be dropped does the program stop with the run-time error of
// that queue (250 pool, 255 GUI ring, 254 system ring).
#pragma once

#include <array>
#include <cstdint>

#include "drivers/abi/qtdr_gui.h"

namespace gui {

struct WindowType;

constexpr int MaxGFXNodes = 100;
constexpr int MaxSysNodes = 20;
constexpr std::uint16_t SMF_SliceFreq = 14914;
constexpr int SMF_SliceTime = 80;

// Run-time errors of the queues.
constexpr int kErrGfxPoolEmpty = 250;
constexpr int kErrSysRingFull = 254;
constexpr int kErrGfxRingFull = 255;
constexpr int kErrSecondMemError = 203;

// LastSysData values: why a gadget's job runs.
constexpr std::uint8_t DAT_UNDEF = 0;
constexpr std::uint8_t DAT_SINGLE = 1;
constexpr std::uint8_t DAT_DOUBLE = 2;

// What may be dropped when a queue runs full.
enum MsgKind : std::uint8_t {
  GFX_KEEP = 0,     // transport, user actions, anything with consequences
  GFX_DISPLAY = 1,  // refreshes whose next run makes up for a lost one
};
constexpr MsgKind SYS_KEEP = GFX_KEEP;
constexpr MsgKind SYS_DISPLAY = GFX_DISPLAY;

struct Msgtype {
  Msgtype* Next = nullptr;
  std::uint8_t SliceStatus = 0;
  std::int32_t CallTime = 0;
  std::int32_t TimeSlice = 0;
  std::int16_t X = 0;
  std::int16_t Y = 0;
  bool Hold = false;
  std::int8_t LButton = 0;
  std::uint8_t ID = 0;
  WindowType* ActualWin = nullptr;
  GadgetType* ActualGad = nullptr;
  // The press a gadget message belongs to (gadget input).
  std::uint8_t Generation = 0;
};
using MsgPtrType = Msgtype*;
using MsgRoutine = void (*)(MsgPtrType msg);
using SysType = void (*)();

struct GFXQueueType {
  std::uint16_t Front = 0;
  std::uint16_t Rear = 0;
};
struct GFXQueueNodeType {
  Msgtype* Msg = nullptr;
  MsgRoutine Routine = nullptr;
  MsgKind Kind = GFX_KEEP;
};
struct SysQueueType {
  std::uint16_t Front = 0;
  std::uint16_t Rear = 0;
};
struct SysQueueNodeType {
  SysType Info = nullptr;
  GadgetType* Response = nullptr;
  std::uint8_t Data = 0;
  MsgKind Kind = SYS_KEEP;
};

// Time base: ticks of 1/80 second since the queues were created.
extern std::uint32_t SliceTime;
extern std::uint8_t SliceOverrun;

extern GFXQueueType GFX_Queue;
extern std::array<GFXQueueNodeType, MaxGFXNodes> GFXNodeRing;
extern Msgtype* MsgList;
extern SysQueueType SysQueue;
extern std::array<SysQueueNodeType, MaxSysNodes> SysNodeRing;
extern std::uint8_t LastSysData;
// True while the memory-error requester is shown.
extern bool MemReqOpen;

// Display work refused or evicted because a queue was full (for the system
// requester and tests).
extern std::uint32_t DroppedDisplayMsgs;
extern std::uint32_t DroppedDisplayJobs;

// Display requests leave this many pool records and ring slots to other
// work, so a flood of refreshes cannot starve a transport job or a click.
constexpr int kGfxReserve = 20;
constexpr int kSysReserve = 5;

// Step 1 of the 80 Hz tick: advance the time base (interrupt context).
void AdvanceSliceTime();

void CreateGFXQueue();
void DestroyGFXQueue();
bool GFXQueueCreated();
// Queues `Routine` to run after `TimeSlice` ticks; the caller fills the other
// fields of the returned message. A refused display request returns a
// scratch record that is never run, so callers need no check.
MsgPtrType PutGFXMsg(std::int32_t TimeSlice, MsgRoutine Routine, MsgKind Kind = GFX_KEEP);
// The caller makes sure the ring is not empty and disables interrupts.
void CheckGFXMsg(MsgPtrType& Msg, MsgRoutine& Routine);

void CreateSysQueue(SysQueueType& Queue);
void DestroySysQueue(SysQueueType& Queue);
void PutSys(SysType Info, GadgetType* Response, std::uint8_t Data, MsgKind Kind = SYS_KEEP);
void DeSysQueue(SysType& Info, GadgetType*& Response, std::uint8_t& Data);

// Runs at most one due GUI message and at most one system job, or handles a
// pending memory error. True when it ran anything, so that the main loop
// knows when a pass was idle.
bool PeekMsg();

// The memory message that PeekMsg opens for a pending memory error (its
// requester returns when the user has closed it). The application installs
// it; without it the error is only cleared.
struct MsgQueueHooks {
  void (*open_memory_error)() = nullptr;
};
void SetMsgQueueHooks(const MsgQueueHooks& hooks);

// The counters, the memory-error flag and the hook record back at their
// start values; the queues themselves are reset by creating them (tests).
void ResetMsgQueueState();

// True when the front of the ring or any message behind it is due.
bool GFXMsgDue();

// Occupancy, for tests and the system requester.
int GFXMsgsQueued();
int GFXPoolFree();
int SysJobsQueued();

}  // namespace gui
