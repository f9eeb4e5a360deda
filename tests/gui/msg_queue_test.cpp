/*
 * Tests the queue of timed messages and the ring of system jobs, both served by PeekMsg. Routines
 * append letters to a shared log, so the order in which work ran can be read back as a string. The
 * fixture drives SliceTime from a timer on a simulated machine, so time moves on when a test waits
 * on that machine. The tests cover due times, rotation, memory errors, overload from interrupts,
 * full queues and the wrap of the 32-bit tick count.
 */
#include "gui/msg_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/process.h"
#include "playback/tm_server.h"
#include "shell/shell_fixture.h"
#include "song/song.h"

namespace gui {
namespace {

// What the routines saw, in order: a letter per run and the tick it ran at.
struct Log {
  std::string runs;
  std::vector<std::uint32_t> ticks;
  // Display work is counted apart from the letters, so a flood of it does not blur the order held
  // in runs.
  int display = 0;
};
Log log_;

void RoutineA(MsgPtrType) { log_.runs += 'A', log_.ticks.push_back(SliceTime); }
void RoutineB(MsgPtrType) { log_.runs += 'B', log_.ticks.push_back(SliceTime); }
void Display(MsgPtrType) { ++log_.display; }
// Queues itself again from inside its own run, due two ticks later, so exactly one new message
// follows each run.
void Recurring(MsgPtrType) {
  log_.runs += 'R';
  PutGFXMsg(2, Recurring);
}
void JobT() { log_.runs += 'T'; }
void JobU() { log_.runs += 'U'; }
void JobD() { ++log_.display; }

// The queues as the desktop sets them up, with the 80 Hz time base driven by
// the timer server on the simulated clock.
class QueueTest : public ::testing::Test {
 protected:
  // The machine must exist before the timer server attaches to it, and the server before Add_Timer
  // asks it for a slot. TearDown goes the other way, with the queues destroyed before the server
  // is detached.
  void SetUp() override {
    log_ = Log{};
    machine_ = &fixture_.Build();
    playback::TmServerAttach(*machine_);
    song::ResetSongState();
    CreateGFXQueue();
    CreateSysQueue(SysQueue);
    slot_ = playback::Add_Timer(&AdvanceSliceTime, SMF_SliceFreq);
    ASSERT_NE(slot_, 0);
    ResetMsgQueueState();
  }
  void TearDown() override {
    ResetMsgQueueState();
    DestroySysQueue(SysQueue);
    DestroyGFXQueue();
    playback::TmServerDetach();
  }
  // Running the machine is what lets the timer advance SliceTime. The target must not pass
  // 0xFFFFFFFF: a wrapped sum would be below SliceTime and the loop would end at once.
  void WaitTicks(std::uint32_t n) {
    const std::uint32_t target = SliceTime + n;
    while (SliceTime < target) machine_->Wait();
  }
  // Runs PeekMsg until a pass does nothing and nothing is due.
  int Drain() {
    // PeekMsg may return false because it moved a waiting message to the back, so GFXMsgDue is
    // asked as well before stopping. Messages whose time has not come stay queued.
    int passes = 0;
    while (PeekMsg() || GFXMsgDue()) ++passes;
    return passes;
  }
  // Turns a program exit, thrown as an exception, into its code. Zero stands for no exit.
  int ExitCodeOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const pc::ProgramExit& exit) {
      return exit.exit_code;
    }
    return 0;
  }

  shell_test::PcFixture fixture_;
  pc::Machine* machine_ = nullptr;
  std::uint8_t slot_ = 0;
};

TEST_F(QueueTest, TimeBaseRunsAtEightyHertz) {
  // Starts the measurement on a tick edge, so that 80 whole periods are timed and not a part of
  // one.
  WaitTicks(1);
  const std::int64_t start = pc::NsToClocks(machine_->Now());
  WaitTicks(80);
  const std::int64_t elapsed = pc::NsToClocks(machine_->Now()) - start;
  // 80 periods of the divisor, within the timer server's tolerance.
  EXPECT_NEAR(static_cast<double>(elapsed), 80.0 * SMF_SliceFreq, playback::Tm_MinCount);
}

TEST_F(QueueTest, AMessageRunsWhenItsSliceHasPassedAndNotBefore) {
  WaitTicks(3);
  const std::uint32_t queued = SliceTime;
  PutGFXMsg(40, RoutineA);
  // Peeks once per tick, so a message run early or late shows in the logged tick. The limit of 45
  // leaves a few ticks beyond the 40 and keeps a lost message from hanging the test.
  for (int i = 0; i < 45 && log_.runs.empty(); ++i) {
    PeekMsg();
    if (log_.runs.empty()) WaitTicks(1);
  }
  ASSERT_EQ(log_.runs, "A");
  EXPECT_EQ(log_.ticks[0], queued + 40);
}

// One pass looks at one message. The first pass meets A, due in 40 ticks, and moves it behind B;
// the second runs B. A then waits alone until its time has passed.
TEST_F(QueueTest, WaitingMessagesRotateBehindDueOnes) {
  PutGFXMsg(40, RoutineA);
  PutGFXMsg(0, RoutineB);
  EXPECT_FALSE(PeekMsg());  // A is not due: it moves to the back
  EXPECT_EQ(log_.runs, "");
  EXPECT_TRUE(PeekMsg());
  EXPECT_EQ(log_.runs, "B");
  EXPECT_FALSE(GFXMsgDue());
  WaitTicks(40);
  EXPECT_TRUE(GFXMsgDue());
  EXPECT_TRUE(PeekMsg());
  EXPECT_EQ(log_.runs, "BA");
  EXPECT_EQ(GFXPoolFree(), MaxGFXNodes);
}

TEST_F(QueueTest, ARecurringJobKeepsOneMessageInUse) {
  PutGFXMsg(0, Recurring);
  for (int round = 0; round < 5; ++round) {
    WaitTicks(2);
    ASSERT_TRUE(PeekMsg());
    EXPECT_EQ(GFXMsgsQueued(), 1);
    // The node of the message that ran is back in the pool, and the one queued by Recurring is
    // out, so the count stays one below full in every round.
    EXPECT_EQ(GFXPoolFree(), MaxGFXNodes - 1);
  }
  EXPECT_EQ(log_.runs, "RRRRR");
}

TEST_F(QueueTest, PendingMarkAllowsOneJobPerGadget) {
  GadgetType gadget{};
  PutSys(JobT, &gadget, DAT_SINGLE);
  EXPECT_TRUE(gadget.Flags & GAD_INACTIVE);
  PutSys(JobU, &gadget, DAT_DOUBLE);  // dropped: the first job still waits
  EXPECT_EQ(SysJobsQueued(), 1);
  EXPECT_TRUE(PeekMsg());
  // The data is that of the first job, so the dropped second one did not overwrite it. Running the
  // job also clears the mark, and the gadget can queue again.
  EXPECT_EQ(LastSysData, DAT_SINGLE);
  EXPECT_FALSE(gadget.Flags & GAD_INACTIVE);
  EXPECT_FALSE(PeekMsg());
  EXPECT_EQ(log_.runs, "T");
}

TEST_F(QueueTest, OnePassRunsOneMessageAndOneJob) {
  PutGFXMsg(0, RoutineA);
  PutGFXMsg(0, RoutineB);
  PutSys(JobT, nullptr, 0);
  PutSys(JobU, nullptr, 0);
  PeekMsg();
  EXPECT_EQ(log_.runs, "AT");
  PeekMsg();
  EXPECT_EQ(log_.runs, "ATBU");
}

// The memory message belongs to the application; the queue opens it through
// its hook, flagged as open while it is shown.
struct MemoryMessageLog {
  int opened = 0;
  bool flagged_open = false;
};
MemoryMessageLog memory_message;

TEST_F(QueueTest, AMemoryErrorRunsNothingAndOpensTheMessageOnce) {
  memory_message = MemoryMessageLog{};
  SetMsgQueueHooks({.open_memory_error = [] {
    ++memory_message.opened;
    memory_message.flagged_open = MemReqOpen;
  }});
  PutGFXMsg(0, RoutineA);
  PutSys(JobT, nullptr, 0);
  song::SMF_MemError = true;
  // The pass counts as work done although no routine ran: it was spent on the error. A and T stay
  // queued for the next pass.
  EXPECT_TRUE(PeekMsg());
  EXPECT_EQ(log_.runs, "");
  EXPECT_FALSE(song::SMF_MemError);
  EXPECT_FALSE(MemReqOpen);
  EXPECT_EQ(memory_message.opened, 1);
  EXPECT_TRUE(memory_message.flagged_open);
  PeekMsg();
  EXPECT_EQ(log_.runs, "AT");
  EXPECT_EQ(memory_message.opened, 1);
}

TEST_F(QueueTest, WithoutTheMemoryMessageAMemoryErrorIsOnlyCleared) {
  PutSys(JobT, nullptr, 0);
  song::SMF_MemError = true;
  EXPECT_TRUE(PeekMsg());
  EXPECT_FALSE(song::SMF_MemError);
  EXPECT_FALSE(MemReqOpen);
  PeekMsg();
  EXPECT_EQ(log_.runs, "T");
}

TEST_F(QueueTest, AFloodOfDisplayWorkFromInterruptsCannotStopTransport) {
  // A transport job and a timed transport message wait when the flood comes.
  PutSys(JobT, nullptr, 0);
  PutGFXMsg(8, RoutineA);
  machine_->scheduler().Schedule(machine_->Now() + pc::kNsPerMs, [] {
    // X is written through every returned pointer, so PutGFXMsg has to hand back a writable record
    // even for a message it drops.
    for (int i = 0; i < 10000; ++i) PutGFXMsg(0, Display, GFX_DISPLAY)->X = static_cast<std::int16_t>(i);
    for (int i = 0; i < 100; ++i) PutSys(JobD, nullptr, 0, SYS_DISPLAY);
  });
  // The flood is scheduled 1 ms ahead, so waiting 2 ms ensures it has happened before the counters
  // are read.
  machine_->WaitUntil(machine_->Now() + 2 * pc::kNsPerMs);
  ASSERT_GT(DroppedDisplayMsgs, 0u);
  ASSERT_GT(DroppedDisplayJobs, 0u);
  // The user still gets through while the display work waits.
  PutSys(JobU, nullptr, 0);
  PutGFXMsg(0, RoutineB);
  // Four letters are expected: T, U, A and B. A was queued with a delay of 8 ticks, so the machine
  // must run on whenever a pass finds nothing to do.
  while (log_.runs.size() < 4) {
    if (!PeekMsg()) machine_->Wait();
  }
  Drain();
  EXPECT_EQ(log_.runs.find('T'), 0u);
  EXPECT_NE(log_.runs.find('U'), std::string::npos);
  EXPECT_NE(log_.runs.find('A'), std::string::npos);
  EXPECT_NE(log_.runs.find('B'), std::string::npos);
  // Each display item put in either ran or was counted as dropped; none may vanish unseen.
  EXPECT_EQ(static_cast<std::uint32_t>(log_.display), 10000 + 100 - DroppedDisplayMsgs - DroppedDisplayJobs);
  EXPECT_EQ(GFXPoolFree(), MaxGFXNodes);
  EXPECT_EQ(GFXMsgsQueued(), 0);
  EXPECT_EQ(SysJobsQueued(), 0);
}

TEST_F(QueueTest, UserWorkEvictsQueuedDisplayWork) {
  while (DroppedDisplayMsgs == 0) PutGFXMsg(0, Display, GFX_DISPLAY);
  const int displays = GFXMsgsQueued();
  // Display work stops kGfxReserve nodes short of the usable MaxGFXNodes - 1, which leaves room
  // for user messages.
  EXPECT_EQ(displays, MaxGFXNodes - 1 - kGfxReserve);
  for (int i = 0; i < 25; ++i) PutGFXMsg(0, RoutineA);
  EXPECT_EQ(GFXMsgsQueued(), MaxGFXNodes - 1);
  Drain();
  EXPECT_EQ(log_.runs, std::string(25, 'A'));
  // The bracket is the number evicted: 25 + displays less the usable nodes. The whole comes to
  // MaxGFXNodes - 26, the usable nodes less the 25 taken by A.
  EXPECT_EQ(log_.display, displays - (25 + displays - (MaxGFXNodes - 1)));

  GadgetType gadget{};
  PutSys(JobD, &gadget, 0, SYS_DISPLAY);
  // One display job and MaxSysNodes - 2 others fill the MaxSysNodes - 1 usable places.
  for (int i = 0; i < MaxSysNodes - 2; ++i) PutSys(JobT, nullptr, 0);
  PutSys(JobU, nullptr, 0);  // the ring is full: the display job makes room
  EXPECT_EQ(DroppedDisplayJobs, 1u);
  // Evicting a job must clear its gadget's mark too, or the gadget could never queue again.
  EXPECT_FALSE(gadget.Flags & GAD_INACTIVE);
  Drain();
  EXPECT_EQ(log_.runs.substr(25), std::string(MaxSysNodes - 2, 'T') + "U");
}

TEST_F(QueueTest, FullQueuesWithNothingToDropStopTheProgram) {
  // The delay of 100 ticks does not matter for the count; user messages cannot be evicted, so the
  // next one has nowhere to go.
  for (int i = 0; i < MaxGFXNodes - 1; ++i) PutGFXMsg(100, RoutineA);
  EXPECT_EQ(ExitCodeOf([] { PutGFXMsg(100, RoutineA); }), kErrGfxPoolEmpty);
  EXPECT_EQ(machine_->process().ErrorCode(), kErrGfxPoolEmpty);

  for (int i = 0; i < MaxSysNodes - 1; ++i) PutSys(JobT, nullptr, 0);
  EXPECT_EQ(ExitCodeOf([] { PutSys(JobT, nullptr, 0); }), kErrSysRingFull);
}

TEST_F(QueueTest, TheTimeBaseWrapsWithoutStallingMessages) {
  SliceTime = 0xFFFFFFF0u;
  // Due at 0xFFFFFFF0 + 32, which wraps to 0x10. After 8 ticks the time is 0xFFFFFFF8, numerically
  // above 0x10, so a plain comparison would run the message too early.
  PutGFXMsg(32, RoutineA);
  WaitTicks(8);
  EXPECT_FALSE(PeekMsg());
  while (log_.runs.empty()) {
    if (!PeekMsg()) machine_->Wait();
  }
  EXPECT_EQ(SliceOverrun, 1);
  EXPECT_EQ(log_.ticks[0], 0x10u);
}

}  // namespace
}  // namespace gui
