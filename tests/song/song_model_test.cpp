// Blocks of 1024 events, the shared append cursor, and release of memory.
#include "song_fixture.h"

namespace song_test {
namespace {

// Counts by following the chain to its null end; a track with no block gives 0.
int Blocks(const song::vqstrk& t) {
  int n = 0;
  for (const song::VQBlock* b = t.next; b; b = b->Next) ++n;
  return n;
}

TEST_F(SongTest, EventsFillBlocksOf1024BeforeANewBlockIsChained) {
  struct Case {
    // `last_num` is one more than the events in the last block. 1024 events fill one block and
    // leave 1025; the 1025th opens a second block, which then stands at 2.
    int events, blocks, last_num;
  } cases[] = {{1, 1, 2}, {1023, 1, 1024}, {1024, 1, 1025}, {1025, 2, 2}, {2048, 2, 1025}, {2049, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    song::pvqsng s = song::NewSong(2);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < c.events; ++i)
      ASSERT_TRUE(song::AppendEvent(*s, 1, {static_cast<std::uint16_t>(i), 0x90, {60, 1}}));
    // A second track begun after the first uses the cursor afresh.
    ASSERT_TRUE(song::AppendEvent(*s, 2, {7, song::VQ_EOT, {0, 0}}));
    EXPECT_EQ(s->track[1]->nevent, c.events);
    EXPECT_EQ(Blocks(*s->track[1]), c.blocks);
    // The walk needs at least one block, which holds because the smallest case stores one event.
    const song::VQBlock* last = s->track[1]->next;
    while (last->Next) last = last->Next;
    EXPECT_EQ(last->Num, c.last_num);
    int i = 0;
    // Each event's time is its index, so a lost, doubled or swapped event at a block boundary
    // shows up here.
    for (song::TrackCursor cur(s->track[1]); !cur.Done(); cur.Advance(), ++i) ASSERT_EQ(cur.Event().Time, i);
    EXPECT_EQ(i, c.events);
    EXPECT_EQ(TrackEvents(*s, 2).size(), 1u);
    song::DisposeSong(s);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(machine_->heap().Used(), 0u);
  }
}

TEST_F(SongTest, DisposingNothingDoesNothing) {
  song::pvqsng none = nullptr;
  song::DisposeSong(none);
  song::DisposeXary();
  song::DisposeIT();
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(song::FirstXMsg, nullptr);
  EXPECT_EQ(machine_->heap().Used(), 0u);
}

TEST_F(SongTest, DisposeItReleasesSongChainAndConfigurationList) {
  // The hook lambda captures nothing, so the counter has to be static, and it is zeroed for a
  // repeated run.
  static int released = 0;
  released = 0;
  Trk t;
  t.Sysex(0, {0x41, 0x10, 0x42, 0x12, 0xF7}).Ev(0, {0x90, 60, 100}).End(96);
  ASSERT_EQ(Load(Smf(0, 96, {t})), song::IS_OK);
  // Set after Load, whose Reset() calls DisposeIT too and would be counted.
  song::SetSongHooks({.dispose_song_cfg_list = [] { ++released; }});
  EXPECT_NE(song::FirstXMsg, nullptr);
  EXPECT_GT(machine_->heap().Used(), 0u);
  song::DisposeIT();
  song::SetSongHooks({});
  EXPECT_EQ(released, 1);
  EXPECT_EQ(song::Song, nullptr);
  EXPECT_EQ(song::FirstXMsg, nullptr);
  EXPECT_EQ(song::XMsg, nullptr);
  EXPECT_EQ(machine_->heap().Used(), 0u);
}

// A heap too small for the song: every failed allocation sets the flag and
// stores nothing; what was built is released without leaks.
class SmallHeapTest : public SongTest {
 protected:
  // The song itself takes part of this heap, so fewer than three blocks fit.
  SmallHeapTest() : SongTest(3 * sizeof(song::VQBlock)) {}
};

TEST_F(SmallHeapTest, ShortMemorySetsTheFlagAndStoresNothing) {
  song::pvqsng s = song::NewSong(2);
  ASSERT_NE(s, nullptr);
  int stored = 0;
  while (song::AppendEvent(*s, 1, {1, 0x90, {60, 1}})) ++stored;
  EXPECT_TRUE(song::SMF_MemError);
  EXPECT_EQ(s->track[1]->nevent, stored);
  // Memory is needed only when a new block begins, so the refusal comes with the existing blocks
  // exactly full.
  EXPECT_EQ(stored % song::MaxBlockEvents, 0);
  song::DisposeSong(s);
  EXPECT_EQ(machine_->heap().Used(), 0u);

  song::SMF_MemError = false;
  // Leaves room for about the song record alone, so that building its tracks has to fail.
  void* hog = machine_->heap().Allocate(machine_->heap().TotalFree() - sizeof(song::vqsng));
  ASSERT_NE(hog, nullptr);
  EXPECT_EQ(song::NewSong(song::MaxTracks), nullptr);
  EXPECT_TRUE(song::SMF_MemError);
  machine_->heap().Free(hog);

  Trk big;
  // 4000 events need four blocks of 1024, more than this heap can hold.
  for (int i = 0; i < 4000; ++i) big.Ev(1, {0x90, 60, 100});
  big.End();
  Reset();
  EXPECT_NE(song::SMF_Open(Put("BIG.MID", Smf(0, 96, {big})), song::SFEvent), song::IS_OK);
  EXPECT_TRUE(song::SMF_MemError);
  song::DisposeIT();
  EXPECT_EQ(machine_->heap().Used(), 0u);
}

}  // namespace
}  // namespace song_test
