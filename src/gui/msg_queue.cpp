/*
 * Fills two fixed rings, one of timed GUI messages and one of system jobs, and lets PeekMsg empty
 * them from the main loop. PutGFXMsg takes a record from the free list MsgList and stamps it with
 * SliceTime; PeekMsg has CheckGFXMsg hand it over once due, runs it and gives the record back. A
 * job queued by PutSys keeps its gadget marked GAD_INACTIVE until it has run or been evicted.
 * Until CreateGFXQueue has run, GUI messages go nowhere. The small helpers change shared indices
 * and the free list without locking, so their callers disable interrupts first.
 */
#include "gui/msg_queue.h"

#include "gui/mouse.h"
#include "pc/cpu.h"
#include "pc/dos_error.h"
#include "shell/platform.h"
#include "song/song.h"

namespace gui {

std::uint32_t SliceTime = 0;
std::uint8_t SliceOverrun = 0;
GFXQueueType GFX_Queue;
std::array<GFXQueueNodeType, MaxGFXNodes> GFXNodeRing{};
Msgtype* MsgList = nullptr;
SysQueueType SysQueue;
std::array<SysQueueNodeType, MaxSysNodes> SysNodeRing{};
std::uint8_t LastSysData = 0;
bool MemReqOpen = false;
std::uint32_t DroppedDisplayMsgs = 0;
std::uint32_t DroppedDisplayJobs = 0;

namespace {

// The pool's records live in one block from the program's heap.
Msgtype* pool_block = nullptr;
// Length of the MsgList chain. It must change with every push and pop, because PutGFXMsg decides
// from this count alone whether a record may be taken.
int pool_free = 0;
// Handed to senders whose display message was refused: they may fill it, it
// never enters the ring.
Msgtype scratch_msg;
MsgQueueHooks hooks;

// The second modulo handles negative differences, as when Rear has wrapped and Front has not:
// Front 95 and Rear 3 give -92, then 8 entries.
int Wrap(int i, int n) { return (i % n + n) % n; }

int GfxCount() { return Wrap(GFX_Queue.Rear - GFX_Queue.Front, MaxGFXNodes); }
int SysCount() { return Wrap(SysQueue.Rear - SysQueue.Front, MaxSysNodes); }

void ReturnToPool(Msgtype* msg) {
  msg->Next = MsgList;
  MsgList = msg;
  ++pool_free;
}

// Removes the ring entry `offset` places behind Front, closing the gap.
void RemoveGfxAt(int offset) {
  const int count = GfxCount();
  for (int k = offset; k + 1 < count; ++k) {
    GFXNodeRing[static_cast<std::size_t>(Wrap(GFX_Queue.Front + k, MaxGFXNodes))] =
        GFXNodeRing[static_cast<std::size_t>(Wrap(GFX_Queue.Front + k + 1, MaxGFXNodes))];
  }
  // Rear may step back across the start of the ring: from 0 it goes to 99.
  GFX_Queue.Rear = static_cast<std::uint16_t>(Wrap(GFX_Queue.Rear - 1, MaxGFXNodes));
}

// Drops the oldest queued display message to make room; false when the ring
// holds nothing that may be dropped.
bool EvictDisplayMsg() {
  const int count = GfxCount();
  for (int k = 0; k < count; ++k) {
    const auto& node = GFXNodeRing[static_cast<std::size_t>(Wrap(GFX_Queue.Front + k, MaxGFXNodes))];
    if (node.Kind != GFX_DISPLAY) continue;
    // Copy the pointer first: node refers to a ring slot, which RemoveGfxAt overwrites when it
    // moves the later entries forward.
    Msgtype* msg = node.Msg;
    RemoveGfxAt(k);
    ReturnToPool(msg);
    ++DroppedDisplayMsgs;
    return true;
  }
  return false;
}

void RemoveSysAt(int offset) {
  const int count = SysCount();
  for (int k = offset; k + 1 < count; ++k) {
    SysNodeRing[static_cast<std::size_t>(Wrap(SysQueue.Front + k, MaxSysNodes))] =
        SysNodeRing[static_cast<std::size_t>(Wrap(SysQueue.Front + k + 1, MaxSysNodes))];
  }
  SysQueue.Rear = static_cast<std::uint16_t>(Wrap(SysQueue.Rear - 1, MaxSysNodes));
}

bool EvictDisplayJob() {
  const int count = SysCount();
  for (int k = 0; k < count; ++k) {
    const auto& node = SysNodeRing[static_cast<std::size_t>(Wrap(SysQueue.Front + k, MaxSysNodes))];
    if (node.Kind != SYS_DISPLAY) continue;
    // The dropped job's gadget must not stay marked as pending forever.
    if (node.Response) node.Response->Flags ^= GAD_INACTIVE;
    RemoveSysAt(k);
    ++DroppedDisplayJobs;
    return true;
  }
  return false;
}

}  // namespace

void AdvanceSliceTime() {
  // The flag flips only when the 32-bit counter wraps to 0. Messages record it in SliceStatus, but
  // the due test does not use it.
  if (++SliceTime == 0) SliceOverrun ^= 1;
}

void CreateGFXQueue() {
  pc::InterruptsOff off(shell::Pc().cpu());
  GFX_Queue.Front = GFX_Queue.Rear = 0;
  SliceOverrun = 0;
  SliceTime = 0;
  MsgList = nullptr;
  pool_free = 0;
  // A repeated call keeps the existing block and rebuilds every record in it, so messages still
  // queued are discarded and their old pointers must not be used.
  if (!pool_block) {
    void* block = shell::Pc().heap().Allocate(sizeof(Msgtype) * MaxGFXNodes);
    if (!block) shell::Pc().process().RunError(pc::kDosHeapOverflow);
    pool_block = static_cast<Msgtype*>(block);
  }
  // Counting down leaves record 0 at the head of the free list and brings pool_free to 100.
  for (int i = MaxGFXNodes - 1; i >= 0; --i) {
    Msgtype* msg = new (&pool_block[i]) Msgtype();
    ReturnToPool(msg);
  }
}

void DestroyGFXQueue() {
  pc::InterruptsOff off(shell::Pc().cpu());
  while (GFX_Queue.Front != GFX_Queue.Rear) {
    ReturnToPool(GFXNodeRing[GFX_Queue.Front].Msg);
    GFX_Queue.Front = static_cast<std::uint16_t>((GFX_Queue.Front + 1) % MaxGFXNodes);
  }
  if (pool_block) shell::Pc().heap().Free(pool_block);
  pool_block = nullptr;
  MsgList = nullptr;
  pool_free = 0;
}

bool GFXQueueCreated() { return pool_block != nullptr; }

MsgPtrType PutGFXMsg(std::int32_t TimeSlice, MsgRoutine Routine, MsgKind Kind) {
  pc::InterruptsOff off(shell::Pc().cpu());
  if (!pool_block) return &scratch_msg;
  // One pool record always stays free and one ring slot always stays empty
  // (Front = Rear means empty), so the usable capacity is 99 of each.
  const bool pool_tight = pool_free <= 1;
  const bool ring_tight = GfxCount() >= MaxGFXNodes - 1;
  if (Kind == GFX_DISPLAY) {
    // With 100 records and nothing in use, 79 display messages are accepted; the next finds
    // pool_free at 21 and 79 ring entries, and either is enough to refuse it.
    if (pool_free - 1 <= kGfxReserve || GfxCount() >= MaxGFXNodes - 1 - kGfxReserve) {
      ++DroppedDisplayMsgs;
      return &scratch_msg;
    }
  } else if (pool_tight || ring_tight) {
    // One eviction frees both a record and a ring slot, so it cures either shortage.
    if (!EvictDisplayMsg()) shell::Pc().process().RunError(pool_tight ? kErrGfxPoolEmpty : kErrGfxRingFull);
  }
  Msgtype* msg = MsgList;
  MsgList = msg->Next;
  --pool_free;
  // Only the link and the timing fields are set here. The others still hold values from the
  // record's previous use, so the caller must fill those its routine reads.
  msg->Next = nullptr;
  msg->SliceStatus = SliceOverrun;
  msg->CallTime = static_cast<std::int32_t>(SliceTime);
  msg->TimeSlice = TimeSlice;
  auto& node = GFXNodeRing[GFX_Queue.Rear];
  node.Msg = msg;
  node.Routine = Routine;
  node.Kind = Kind;
  GFX_Queue.Rear = static_cast<std::uint16_t>((GFX_Queue.Rear + 1) % MaxGFXNodes);
  return msg;
}

void CheckGFXMsg(MsgPtrType& Msg, MsgRoutine& Routine) {
  const GFXQueueNodeType e = GFXNodeRing[GFX_Queue.Front];
  // Signed 32-bit difference, so the comparison survives the wrap of SliceTime.
  const auto elapsed = static_cast<std::int32_t>(SliceTime - static_cast<std::uint32_t>(e.Msg->CallTime));
  if (elapsed >= e.Msg->TimeSlice) {
    Msg = e.Msg;
    Routine = e.Routine;
    GFX_Queue.Front = static_cast<std::uint16_t>((GFX_Queue.Front + 1) % MaxGFXNodes);
    return;
  }
  // Not due: a null Routine tells PeekMsg to run nothing, and the entry moves to the slot that is
  // always empty. Each call therefore examines one message only.
  Routine = nullptr;
  GFXNodeRing[GFX_Queue.Rear] = e;
  GFX_Queue.Front = static_cast<std::uint16_t>((GFX_Queue.Front + 1) % MaxGFXNodes);
  GFX_Queue.Rear = static_cast<std::uint16_t>((GFX_Queue.Rear + 1) % MaxGFXNodes);
}

void CreateSysQueue(SysQueueType& Queue) {
  pc::InterruptsOff off(shell::Pc().cpu());
  Queue.Front = 0;
  Queue.Rear = 0;
}

void DestroySysQueue(SysQueueType& Queue) {
  pc::InterruptsOff off(shell::Pc().cpu());
  Queue.Front = Queue.Rear;
}

void PutSys(SysType Info, GadgetType* Response, std::uint8_t Data, MsgKind Kind) {
  pc::InterruptsOff off(shell::Pc().cpu());
  if (Response) {
    // A gadget has at most one job waiting or running; further requests for it are dropped until
    // the mark is cleared.
    if (Response->Flags & GAD_INACTIVE) return;
  }
  if (Kind == SYS_DISPLAY) {
    // Display jobs are refused from 14 waiting jobs on, while other jobs can fill the ring to 19.
    if (SysCount() >= MaxSysNodes - 1 - kSysReserve) {
      ++DroppedDisplayJobs;
      return;
    }
  } else if (SysCount() >= MaxSysNodes - 1) {
    if (!EvictDisplayJob()) shell::Pc().process().RunError(kErrSysRingFull);
  }
  // The mark is set only after room is certain, so a refused job never leaves its gadget pending.
  if (Response) Response->Flags ^= GAD_INACTIVE;
  SysNodeRing[SysQueue.Rear] = SysQueueNodeType{Info, Response, Data, Kind};
  SysQueue.Rear = static_cast<std::uint16_t>((SysQueue.Rear + 1) % MaxSysNodes);
}

// There is no test for an empty ring; the caller must check that Front and Rear differ.
void DeSysQueue(SysType& Info, GadgetType*& Response, std::uint8_t& Data) {
  pc::InterruptsOff off(shell::Pc().cpu());
  const SysQueueNodeType node = SysNodeRing[SysQueue.Front];
  Info = node.Info;
  Response = node.Response;
  Data = node.Data;
  SysQueue.Front = static_cast<std::uint16_t>((SysQueue.Front + 1) % MaxSysNodes);
}

void SetMsgQueueHooks(const MsgQueueHooks& queue_hooks) { hooks = queue_hooks; }

bool PeekMsg() {
  pc::Cpu& cpu = shell::Pc().cpu();
  bool ran = false;
  MsgPtrType msg = nullptr;
  MsgRoutine routine = nullptr;
  cpu.DisableInterrupts();
  if (pool_block && GFX_Queue.Front != GFX_Queue.Rear && !song::SMF_MemError) CheckGFXMsg(msg, routine);
  cpu.EnableInterrupts();
  if (routine) {
    ran = true;
    routine(msg);
    pc::InterruptsOff off(cpu);
    // The record goes back only after the routine returns, so no new message can reuse it
    // meanwhile. The routine must not keep the pointer.
    ReturnToPool(msg);
  }

  cpu.DisableInterrupts();
  if (SysQueue.Front != SysQueue.Rear && !song::SMF_MemError) {
    cpu.EnableInterrupts();
    SysType info = nullptr;
    GadgetType* response = nullptr;
    // The job's reason goes straight into LastSysData, where the job can read it while it runs.
    DeSysQueue(info, response, LastSysData);
    ran = true;
    if (info) info();
    if (response) {
      pc::InterruptsOff off(cpu);
      // Cleared after the job, so a request the job makes for its own gadget is still ignored.
      response->Flags ^= GAD_INACTIVE;
    }
  } else {
    cpu.EnableInterrupts();
  }

  // Tested last, so an error raised by the message or job above is handled in the same pass.
  if (song::SMF_MemError) {
    ran = true;
    BusyCount = 1;
    MakeNotBusy();
    // Cleared before the hook runs, because a set flag holds back both queues and because the test
    // after the hook must see only a new error.
    song::SMF_MemError = false;
    MemReqOpen = true;
    if (hooks.open_memory_error) hooks.open_memory_error();
    if (song::SMF_MemError) shell::Pc().process().RunError(kErrSecondMemError);
    MemReqOpen = false;
  }
  return ran;
}

// Scans without rotating the ring. A due message may sit behind waiting ones, and then PeekMsg
// needs several calls to reach it, returning false for passes that only rotate.
bool GFXMsgDue() {
  pc::InterruptsOff off(shell::Pc().cpu());
  if (song::SMF_MemError) return false;
  const int count = GfxCount();
  for (int k = 0; k < count; ++k) {
    const Msgtype* msg = GFXNodeRing[static_cast<std::size_t>(Wrap(GFX_Queue.Front + k, MaxGFXNodes))].Msg;
    const auto elapsed = static_cast<std::int32_t>(SliceTime - static_cast<std::uint32_t>(msg->CallTime));
    if (elapsed >= msg->TimeSlice) return true;
  }
  return false;
}

// Interrupts stay off so that Front and Rear are read as a matching pair.
int GFXMsgsQueued() {
  pc::InterruptsOff off(shell::Pc().cpu());
  return GfxCount();
}

int GFXPoolFree() {
  pc::InterruptsOff off(shell::Pc().cpu());
  return pool_free;
}

int SysJobsQueued() {
  pc::InterruptsOff off(shell::Pc().cpu());
  return SysCount();
}


void ResetMsgQueueState() {
  LastSysData = 0;
  MemReqOpen = false;
  DroppedDisplayMsgs = 0;
  DroppedDisplayJobs = 0;
  hooks = MsgQueueHooks{};
}

}  // namespace gui
