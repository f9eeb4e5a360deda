// The message requester's word wrap and layout, its callers and replies,
// the information requester's timed close, the disk error requester, the
// fatal-error window and the memory message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/main_desktop.h"
#include "app/message_layout.h"
#include "drivers/host/vq_drv.h"
#include "app/dialog_fixture.h"
#include "gui/fonts.h"
#include "gui/keyboard.h"
#include "gui/msg_queue.h"
#include "shell/program_flags.h"
#include "shell/vq_cfg.h"

namespace app_test {
namespace {

using app::WrapParagraph;

// A word of `wide` pixels or just under, built from the font's own letters.
std::string WordOfWidth(int wide, char c = 'n') {
  // The word grows one letter at a time and stops before the letter that would pass `wide`, so the
  // result can fall short of it. A caller that needs an exact width has to measure the word
  // afterwards. If even one letter is too wide, the word stays empty.
  std::string w;
  while (gui::StringLen(w + c, 1) <= wide) w += c;
  return w;
}

class Wrap : public DialogTest {};

TEST_F(Wrap, TwoTextsOfAParagraphShareALineWhenTheyFit) {
  Texts()[900] = "The end of one";
  Texts()[901] = "and the next.";
  PageType second{nullptr, 901};
  PageType first{&second, 900};
  // The blank at the seam belongs to neither page text; ParagraphText puts it between "one" and
  // "and" when it follows NextPage from 900 to 901.
  EXPECT_EQ(app::ParagraphText(&first), "The end of one and the next.");
  const std::vector<std::string> lines = WrapParagraph(app::ParagraphText(&first), 1);
  ASSERT_EQ(lines.size(), 2u);
  // "one" (end of the first text) and "and" (start of the second) share the first line.
  EXPECT_NE(lines[0].find("one and"), std::string::npos) << lines[0];
}

TEST_F(Wrap, LinesStayUnder135PixelsAndLongWordsStillEnd) {
  const std::string a = WordOfWidth(60);
  const int blank = gui::StringLen(" ", 1);
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A word that brings the line to exactly 135 wraps; one pixel less fits.
  std::string exact = WordOfWidth(135 - gui::StringLen(a, 1) - blank, 'i');
  while (gui::StringLen(a + " " + exact, 1) < 135) exact += 'i';
  // The loop above adds whole letters and could step over 135. The boundary cases mean something
  // only on an exact hit, so the test stops here otherwise.
  ASSERT_EQ(gui::StringLen(a + " " + exact, 1), 135) << "the font gives no exact 135";
  // One 'i' shorter than `exact`, which puts the line just below the limit and keeps both words
  // together.
  const std::string fits = exact.substr(1);
  const std::string huge = WordOfWidth(300, 'm');
  const std::vector<Case> cases = {
      {a + " " + fits, {a + " " + fits}},
      {a + " " + exact, {a, exact}},
      {"   " + a, {a}},        // blanks that start a line are skipped
  };
  for (const Case& c : cases) EXPECT_EQ(WrapParagraph(c.text, 1), c.lines) << c.text;
  // Blanks at a break stay at the end of the line; the next line starts
  // with the word.
  const std::vector<std::string> broken = WrapParagraph(a + " " + a + "      " + a, 1);
  ASSERT_EQ(broken.size(), 2u);
  // Only the first blank of the break is compared: the two words, the blank between them and one
  // blank more make 2 * a.size() + 2 letters. How many of the six blanks stay on the line is left
  // open.
  EXPECT_EQ(broken[0].substr(0, 2 * a.size() + 2), a + " " + a + " ");
  EXPECT_EQ(broken[1], a);
  // A 300-pixel word is cut into pieces under the line width, none lost.
  const std::vector<std::string> cut = WrapParagraph("x " + huge + " y", 1);
  // "x" takes the first line. Two pieces of at most 134 pixels cover 268, less than the long
  // word's width of about 300, so at least three more lines must follow.
  ASSERT_GE(cut.size(), 4u);
  std::string joined;
  for (const std::string& line : cut) {
    EXPECT_LT(gui::StringLen(line, 1), 135) << line;
    joined += line;
  }
  // The blank between "x" and the long word is gone from the joined lines, since a single blank at
  // a break is dropped. The blank before "y" is still there.
  EXPECT_EQ(joined, "x" + huge + " y");
  // No text gives no lines at all rather than one empty line; the layout has a row for a count of
  // 0.
  EXPECT_TRUE(WrapParagraph("", 1).empty());
  EXPECT_TRUE(WrapParagraph("     ", 1).empty());
}

TEST(MessageLayout, FollowsTheLineCount) {
  // The pixel values in the table count 13 rows for each line of font 1. With another font height
  // they would no longer apply, so the test ends at once.
  ASSERT_EQ(gui::FontHeigh(1), 13);
  const int h = gui::FontHeigh(2);
  struct Case {
    bool heading;
    int lines;
    int box, button_y, high, y;
  };
  // The columns depend on each other. Six lines give a box of 100, the button 16 below that at
  // 116, a height of 168 + (100 - 75) = 193 and a top of (350 - 193) / 2 - 10 = 68. Up to four
  // lines the box stays at its least height of 75. The heading row is written in terms of `h`
  // because the height of font 2 is measured, not fixed.
  const Case cases[] = {
      {false, 4, 75, 91, 168, 81},    // 22 + 52 = 74 -> box 75
      {false, 6, 100, 116, 193, 68},  // 22 + 78 = 100
      {false, 0, 75, 91, 168, 81},
      {true, 2, std::max(25 + h + 26, 75), std::max(25 + h + 26, 75) + 16, 168 + std::max(0, 25 + h + 26 - 75),
       (350 - (168 + std::max(0, 25 + h + 26 - 75))) / 2 - 10},
  };
  for (const Case& c : cases) {
    const app::MessageLayout l = app::LayOutMessage(c.heading, c.lines, 74, 0);
    EXPECT_EQ(l.BoxHigh, c.box) << c.lines;
    EXPECT_EQ(l.ButtonY, c.button_y) << c.lines;
    EXPECT_EQ(l.High, c.high) << c.lines;
    EXPECT_EQ(l.Y, c.y) << c.lines;
    EXPECT_EQ(l.TextTop, c.heading ? 23 + h : 20);
  }
  EXPECT_EQ(app::LayOutMessage(false, 1, 74, 0).FirstX, 96);
  // The expected positions fit an inner width of 266: one button stands at (266 - 74) / 2 = 96,
  // and two stand 36 apart with equal margins, 41 + 74 + 36 + 74 + 41. Two buttons of 100 leave
  // margins of 15.
  const app::MessageLayout two = app::LayOutMessage(false, 1, 74, 74);
  EXPECT_EQ(two.FirstX, 41);
  EXPECT_EQ(two.SecondX, 151);
  EXPECT_EQ(app::LayOutMessage(false, 1, 100, 100).FirstX, 15);
  // The most lines that keep the requester's top on the screen.
  for (bool heading : {false, true}) {
    // Both sides of the limit are checked, so it can be neither too generous nor too strict. By
    // the arithmetic of the table, 16 lines without a heading give a height of 323 and a top of 3,
    // while 17 give 336 and -3.
    const int most = app::MaxMessageLines(heading);
    EXPECT_GE(app::LayOutMessage(heading, most, 74, 0).Y, 0);
    EXPECT_LT(app::LayOutMessage(heading, most + 1, 74, 0).Y, 0);
  }
}

class Messages : public DialogTest {};

TEST_F(Messages, TwoButtonsGiveCancelThenOkAndTheLastEndsTheChain) {
  app::Gad_Yes.NextGadget = &app::Gad_Cancel;  // left over from another chain
  app::OpenExitReq();
  gui::RequesterType* r = app::LastMessage();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->OK_Reply, &app::Gad_Yes);
  EXPECT_EQ(r->Can_Reply, &app::Gad_No);
  EXPECT_EQ(r->Window->FirstGadget, &app::Gad_No);
  EXPECT_EQ(app::Gad_No.NextGadget, &app::Gad_Yes);
  // The link to Gad_Cancel set at the top must be gone. The gadgets are globals shared by several
  // messages, and a stale link would pull a foreign button into this window.
  EXPECT_EQ(app::Gad_Yes.NextGadget, nullptr);
  EXPECT_EQ(app::Gad_No.X, 41);
  EXPECT_EQ(app::Gad_Yes.X, 151);
  EXPECT_EQ(r->Window->X, 174);
  EXPECT_EQ(r->Window->Wide, 290);
  EXPECT_EQ(r->Window->High, 168);
  CompareAppScreen("message_exit");
  // No closes; Yes closes and ends the program.
  Press(app::Gad_No);
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_FALSE(shell::EndSMF);
  app::OpenExitReq();
  Press(app::Gad_Yes);
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_TRUE(shell::EndSMF);
  // Yes has set this global; it is put back for whatever runs next in the same process.
  shell::EndSMF = false;
}

TEST_F(Messages, OneButtonIsTheOkReplyAndThereIsNoCancel) {
  // The OK gadget is shared, so its action is set before the message opens; Press and the key
  // routing run whatever UserData holds then.
  app::Gad_OK.UserData = &app::CloseMessage;
  app::OpenInfoReq(&app::AddEqualPage1, &app::AddEqualPage2, &app::Gad_OK, nullptr, &app::WT_Information);
  gui::RequesterType* r = app::LastMessage();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->OK_Reply, &app::Gad_OK);
  EXPECT_EQ(r->Can_Reply, nullptr);
  EXPECT_EQ(app::Gad_OK.X, 96);
  EXPECT_EQ(app::Gad_OK.NextGadget, nullptr);
  CompareAppScreen("message_heading_one_button");
}

TEST_F(Messages, AnEndlessTextIsCutToWhatFitsOnTheScreen) {
  std::string words;
  for (int i = 0; i < 200; ++i) words += "word ";
  Texts()[900] = words;
  PageType body{nullptr, 900};
  PageType heading{nullptr, 269};
  app::OpenInfoReq(&heading, &body, &app::Gad_OK, nullptr, &app::WT_Information);
  gui::RequesterType* r = app::LastMessage();
  ASSERT_NE(r, nullptr);
  EXPECT_GE(r->Window->Y, 0);
  EXPECT_LE(r->Window->Y + r->Window->High, 350);
  // Gadget positions count from the window's inner corner, so UpperLeftY is added before comparing
  // with the window's lower edge on the screen. Cutting the text must leave the button inside the
  // window.
  EXPECT_LE(app::Gad_OK.Y + r->Window->UpperLeftY + 27, r->Window->Y + r->Window->High);
}

TEST_F(Messages, NothingIsDrawnWhenTheRequesterCannotOpen) {
  const Snapshot before = Snap();
  // Blocks of 64 bytes are taken until none is left, so the requester finds no memory for itself.
  // They are kept in a list to be given back before the fixture is torn down.
  std::vector<void*> blocks;
  while (void* b = machine_->heap().Allocate(64)) blocks.push_back(b);
  app::OpenExitReq();
  EXPECT_EQ(app::LastMessage(), nullptr);
  EXPECT_TRUE(song::SMF_MemError);
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  // The failure has to show before the first pixel is drawn; the screen is compared as a whole
  // with the picture taken before the attempt.
  EXPECT_TRUE(Snap() == before);
  for (void* b : blocks) machine_->heap().Free(b);
  // PeekMsg acts on this flag, as the run-time error 203 test relies on, so it must not stay set.
  song::SMF_MemError = false;
}

TEST_F(Messages, StartUpErrorsShowTheirMessageAndTextButtons) {
  struct Case {
    shell::CFGError error;
    PageType* heading;
    GadgetType* first;
    GadgetType* second;
  };
  const Case cases[] = {
      {shell::Config_Not_Found, &app::NotFoundPage1, &app::NotFoundGadExit, &app::NotFoundGadCfg},
      {shell::Language_Not_Found, &app::LanPage1, &app::NotFoundGadExit, &app::NotFoundGadCfg},
      {shell::Syntax_Error, &app::SyntaxPage1, &app::SyntaxErrorGad, nullptr},
      {shell::Read_Error, &app::ReadPage1, &app::SyntaxErrorGad, nullptr},
      {shell::Driver_Not_Found, &app::NoDriverPage1, &app::SyntaxErrorGad, nullptr},
  };
  int configured = 0;
  static int* counter = nullptr;
  // The hook's lambda captures nothing and reaches the local count through this static pointer,
  // which is set anew on each run of the test.
  counter = &configured;
  app::SetDialogHooks({.config_req = [] { ++*counter; }});
  for (const Case& c : cases) {
    shell::ConfigError = c.error;
    app::HandleConfigError();
    gui::RequesterType* r = app::LastMessage();
    ASSERT_NE(r, nullptr) << int(c.error);
    EXPECT_EQ(r->Window->FirstGadget, c.first);
    // With two buttons the second is the OK reply, with one button that one is. Either way the
    // press below lands on the button that leads to the configuration.
    EXPECT_EQ(r->OK_Reply, c.second ? c.second : c.first);
    EXPECT_EQ(c.first->Wide, 100);
    EXPECT_EQ(c.first->Flags & GAD_TEXT, GAD_TEXT);
    if (c.error == shell::Config_Not_Found) CompareAppScreen("message_config_not_found");
    if (c.error == shell::Driver_Not_Found) CompareAppScreen("message_no_driver");
    // Configure closes the message and opens the configuration requester.
    Press(c.second ? *c.second : *c.first);
    EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  }
  EXPECT_EQ(configured, 5);
  // Memory shortage is the one error tried here for which HandleConfigError opens no message.
  shell::ConfigError = shell::Out_Off_Memory;
  app::HandleConfigError();
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  shell::ConfigError = shell::Ok;
}

TEST_F(Messages, ADriverErrorShowsTheDriversOwnParagraphsWithExitAndConfigure) {
  static PageType heading{nullptr, 384};
  static PageType body{nullptr, 385};
  // The paragraphs and the error record are static because the driver's function hands out a
  // pointer to them and its lambda captures nothing.
  static ErrorType error{0, &heading, &body, nullptr, nullptr};
  const auto saved = drivers::MIDI_GetError;
  drivers::MIDI_GetError = [] { return &error; };
  shell::ConfigError = shell::Driver_Err;
  app::HandleConfigError();
  ASSERT_NE(app::LastMessage(), nullptr);
  EXPECT_EQ(app::LastMessage()->Window->Text, &app::WT_Information);
  EXPECT_EQ(app::LastMessage()->Can_Reply, &app::NotFoundGadExit);
  EXPECT_EQ(app::LastMessage()->OK_Reply, &app::NotFoundGadCfg);
  EXPECT_EQ(app::NotFoundGadExit.UserData, &app::EndPrg);
  drivers::MIDI_GetError = saved;
  shell::ConfigError = shell::Ok;
}

TEST_F(Messages, TheSystemRequesterShowsItsValuesAndEnterCloses) {
  app::OpenSysReq();
  gui::RequesterType* r = gui::DeskTop.FirstRequester;
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r->OK_Reply, nullptr);
  // Enter needs an OK reply to act on even though this requester shows no button, hence an
  // invisible gadget that carries the closing action.
  EXPECT_TRUE(r->OK_Reply->Flags & GAD_INVISIBLE);
  CompareAppScreen("system_requester");
  Press(*r->OK_Reply);
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
}

class InfoRequester : public DialogTest {
 protected:
  // The queue runs after each single slice, so a close that falls due is carried out in that slice
  // and the tests can count to the exact one.
  static void Slices(int n) {
    for (int i = 0; i < n; ++i) {
      gui::AdvanceSliceTime();
      RunQueue();
    }
  }
};

TEST_F(InfoRequester, AtStartUpItClosesItselfAfter240Slices) {
  shell::DoWriteCfg = false;
  app::StartUpInfoReq();
  EXPECT_TRUE(shell::DoWriteCfg);
  ASSERT_TRUE(app::InfoReqShown());
  EXPECT_FALSE(gui::HelpText_Active);
  // One slice short of the limit the requester must still stand; the single slice after it makes
  // the difference.
  Slices(app::kInfoReqSlices - 1);
  EXPECT_TRUE(app::InfoReqShown());
  Slices(1);
  EXPECT_FALSE(app::InfoReqShown());
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_TRUE(gui::HelpText_Active);
  shell::DoWriteCfg = false;
}

TEST_F(InfoRequester, OpenedByHandOrReopenedItStaysUntilOk) {
  app::InfoReq();
  Slices(600);
  EXPECT_TRUE(app::InfoReqShown());
  CompareAppScreen("info_requester");
  app::CloseInfoReq();
  EXPECT_FALSE(app::InfoReqShown());
  // Closed by OK and opened again with F1 before the start-up close is due.
  app::StartUpInfoReq();
  Slices(100);
  Press(*gui::DeskTop.FirstRequester->OK_Reply);
  app::InfoReq();
  // The start-up close would have been due 140 slices from here, 240 less the 100 already gone.
  // Waiting 300 passes that point and shows that closing by OK also called off the timer.
  Slices(300);
  EXPECT_TRUE(app::InfoReqShown());
  // A timed close finds another requester in front: the front one stays.
  app::CloseInfoReq();
  app::StartUpInfoReq();
  app::OpenExitReq();
  // The timed close falls due during these slices while the exit question lies on top. Closing
  // whatever is in front would take the wrong requester.
  Slices(300);
  EXPECT_EQ(gui::DeskTop.FirstRequester, app::LastMessage());
  shell::DoWriteCfg = false;
}

class DiskErrors : public DialogTest {};

TEST_F(DiskErrors, TextsComeFromTheTableOrTheNumber) {
  // A number without an entry in the table is shown as it is, while several numbers may share one
  // text, as 158 and 100 do.
  EXPECT_EQ(app::DiskErrorText(18), "Error #18");
  EXPECT_EQ(app::DiskErrorText(158), Texts()[289]);
  EXPECT_EQ(app::DiskErrorText(100), Texts()[289]);
  EXPECT_EQ(app::DiskErrorText(152), "Drive not ready");
  EXPECT_EQ(app::ErrorTextNumber(203), 297);
  EXPECT_EQ(app::ErrorTextNumber(1), 0);
}

TEST_F(DiskErrors, RetryIsTheOkReplyCancelTheCancelReplyAndOkStaysHidden) {
  static int retried = 0, cancelled = 0;
  // The cancel action comes before the retry action in the argument list. Each of them closes the
  // requester itself, and the counters are static so that lambdas without captures can reach them.
  app::DiskError([] { ++cancelled; gui::CloseRequester(); }, [] { ++retried; gui::CloseRequester(); }, 150);
  gui::RequesterType* r = gui::DeskTop.FirstRequester;
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->OK_Reply, &app::DE_RetryGad);
  EXPECT_EQ(r->Can_Reply, &app::DE_CancelGad);
  EXPECT_TRUE(app::DE_OKGad.Flags & GAD_INVISIBLE);
  CompareAppScreen("disk_error_write_protected");
  Press(*r->OK_Reply);
  EXPECT_EQ(retried, 1);
  app::DiskError([] { ++cancelled; gui::CloseRequester(); }, [] { ++retried; gui::CloseRequester(); }, 18);
  CompareAppScreen("disk_error_18");
  Press(*gui::DeskTop.FirstRequester->Can_Reply);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
}

// Through the key routing: Enter runs the OK reply, Esc the cancel reply.
TEST_F(DiskErrors, EnterRetriesEscCancelsAndEscOnTheExitQuestionSaysNo) {
  static int retried = 0, cancelled = 0;
  const auto open = [] {
    app::DiskError([] { ++cancelled; gui::CloseRequester(); }, [] { ++retried; gui::CloseRequester(); }, 152);
  };
  open();
  // Scan code, character and key name are passed together. The reply's action runs from the queue,
  // so the count is read only after RunQueue.
  gui::RouteKey(0x1C, 13, gui::KEY_ENTER);
  RunQueue();
  EXPECT_EQ(retried, 1);
  open();
  gui::RouteKey(0x01, 27, gui::KEY_ESC);
  RunQueue();
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  app::OpenExitReq();
  gui::RouteKey(0x01, 27, gui::KEY_ESC);
  RunQueue();
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_FALSE(shell::EndSMF);
  app::OpenExitReq();
  gui::RouteKey(0x1C, 13, gui::KEY_ENTER);
  RunQueue();
  EXPECT_TRUE(shell::EndSMF);
  shell::EndSMF = false;
  // A message with one button has no cancel reply: Esc leaves it open.
  app::OpenMemError();
  gui::RouteKey(0x01, 27, gui::KEY_ESC);
  RunQueue();
  EXPECT_NE(gui::DeskTop.FirstRequester, nullptr);
  gui::RouteKey(0x1C, 13, gui::KEY_ENTER);
  RunQueue();
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
}

TEST_F(DiskErrors, TheFatalWindowNamesTheErrorOrCallsItUnknown) {
  app::FatalError(77);
  ASSERT_NE(gui::DeskTop.FirstWindow, nullptr);
  EXPECT_TRUE(gui::DeskTop.FirstWindow->Flags & gui::WIN_NOSAVE);
  CompareAppScreen("fatal_unknown");
}

TEST_F(DiskErrors, ASecondMemoryFailureIsRunTimeError203AndTheFatalPathShowsIt) {
  app::SetDialogHooks({});
  // PeekMsg opens the memory message through this hook; without it the second failure could not
  // come about.
  gui::SetMsgQueueHooks({.open_memory_error = &app::OpenMemError});
  std::vector<void*> blocks;
  int seen = 0;
  // The order inside matters: the code is read first, then the heap is given back so that
  // FatalError can open its window, and the error is cleared last.
  machine_->process().AddExitProc([&] {
    seen = machine_->process().ErrorCode();
    for (void* b : blocks) machine_->heap().Free(b);
    blocks.clear();
    app::FatalError(seen);
    machine_->process().ClearError();
  });
  const int code = machine_->process().Run([&] {
    while (void* b = machine_->heap().Allocate(64)) blocks.push_back(b);
    // The flag asks PeekMsg for the memory message, but the heap is still full, so opening that
    // message fails too and ends the run with 203.
    song::SMF_MemError = true;
    gui::PeekMsg();
  });
  EXPECT_EQ(seen, 203);
  // Run still returns 203 although the exit procedure has cleared the error.
  EXPECT_EQ(code, 203);
  CompareAppScreen("fatal_203");
  gui::SetMsgQueueHooks({});
  song::SMF_MemError = false;
}

TEST_F(DiskErrors, TheMemoryMessageOpensOverAnotherMessageWithItsOwnButton) {
  app::Gad_OK.UserData = &app::CloseMessage;
  app::OpenInfoReq(&app::DelNotPage1, &app::DelNotPage2, &app::Gad_OK, nullptr, &app::WT_Information);
  // The message underneath goes on using Gad_OK. If the memory message laid out the same gadget,
  // the button below would move, which is why it has Gad_MemOK of its own.
  const int ok_y = app::Gad_OK.Y;
  app::OpenMemError();
  EXPECT_EQ(app::Gad_OK.Y, ok_y);
  EXPECT_EQ(gui::DeskTop.FirstRequester->OK_Reply, &app::Gad_MemOK);
  CompareAppScreen("memory_message");
  Press(app::Gad_MemOK);
  EXPECT_EQ(gui::DeskTop.FirstRequester->OK_Reply, &app::Gad_OK);
}

}  // namespace
}  // namespace app_test
