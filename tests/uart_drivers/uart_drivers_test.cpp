// The UART MIDI port, GM emulation and serial drivers, loaded from the
// program directory by the driver host onto a simulated-clock PC with the
// virtual MPU-401, Wavecard and 8250 UARTs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "drivers/host/vq_drv.h"
#include "pc/machine.h"
#include "pc/midi_link.h"
#include "pc/mpu401.h"
#include "pc/pc_time.h"
#include "pc/temp_dir.h"
#include "pc/uart8250.h"
#include "playback/channel_messages.h"
#include "playback/tm_server.h"
#include "playback/vq_play.h"
#include "shell/platform.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Each rig copies this set into its own directory, so a test can open only drivers named here. The
// scan test looks for all eight in the driver list.
const char* const kDrivers[] = {"midi_pgb", "midi_ipx", "midi_tcd", "midi_pdu", "midi_wvc",
                                "midi_lkn", "midi_lkc", "midi_com"};

// The time is kept with the byte so that the drain and patch download tests can measure gaps in
// timer counts, not just the order of the bytes.
struct Sent {
  pc::PcTime when;
  std::uint8_t byte;
};

class LogSink : public pc::MidiOutSink {
 public:
  void MidiOut(pc::PcTime when, std::uint8_t byte) override { sent.push_back({when, byte}); }
  // Takes an index noted earlier, so a test can skip what went out before its own bytes. An index
  // equal to the log's size gives an empty result.
  Bytes BytesFrom(std::size_t first) const {
    Bytes out;
    for (std::size_t i = first; i < sent.size(); ++i) out.push_back(sent[i].byte);
    return out;
  }
  std::vector<Sent> sent;
};

struct Message {
  std::uint16_t status, data1, data2;
  bool operator==(const Message&) const = default;
};
// The input callback is a plain function with no context argument, so what it receives has to go
// to a global. The Rig constructor empties it, which keeps one test's input out of the next.
std::vector<Message> g_in;
void InProc(std::uint16_t status, std::uint16_t data1, std::uint16_t data2) { g_in.push_back({status, data1, data2}); }

// What the driver asked of the requester machinery.
struct Requests {
  int closes = 0;
  // Points at the driver's own structure and is not owned here. Tests press its buttons through
  // it, so it must be used before the driver is unloaded.
  const ErrorType* error = nullptr;
  // Kept in call order, because a revert has to release the refused radio before it selects the
  // old one. Status 0 means chosen and 1 means not chosen.
  std::vector<std::pair<GadgetType*, std::uint8_t>> radios;
};
// Global because the requester hooks are lambdas without captures. Tests assign a fresh Requests
// between steps, so that a null error afterwards proves that no new requester came up.
Requests g_req;

// Follows the Next links and collects the text numbers in page order. A null page gives an empty
// vector.
std::vector<std::uint16_t> Lines(const PageType* page) {
  std::vector<std::uint16_t> out;
  for (; page != nullptr; page = page->Next) out.push_back(page->Text);
  return out;
}

// The tests address radios by their position in this list. Port cards have eight port radios
// first, then the interrupt radios; the Wavecard has five interrupt radios where the others have
// eight; the serial driver has four ports, then two synthesizer types. Reordering a driver's
// gadgets therefore breaks the index numbers below.
std::vector<GadgetType*> Gadgets() {
  std::vector<GadgetType*> out;
  for (GadgetType* g = drivers::MIDI_GetDevCaps()->Res_Gadgets; g != nullptr; g = g->NextGadget) out.push_back(g);
  return out;
}
// The cast is unchecked, so the caller must pass a gadget whose info really is of this type, such
// as a radio.
ThreeStateInfoType& Info(GadgetType* g) { return *static_cast<ThreeStateInfoType*>(g->GadgetInfo); }

// Binary mode keeps the carriage returns, which the comparisons with Pairs depend on. A file that
// cannot be opened reads as an empty string, so a settings file that was not written shows up as a
// mismatch.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Ends each entry with CR LF, the form the settings files have: "[INTERRUPT]" and "5" become
// "[INTERRUPT]\r\n5\r\n". The pointers are used only during the call, so callers may pass c_str()
// of a temporary string.
std::string Pairs(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* line : lines) out += std::string(line) + "\r\n";
  return out;
}

// One simulated PC with the drivers attached to it. The timer server, the driver host and the
// requester hooks are reached through free functions, so two rigs must not be alive at once; the
// destructor undoes the attachments for the next one.
class Rig {
 public:
  // WithDrive reads dir_ while machine_ is being initialized, which works because dir_ is declared
  // before it.
  explicit Rig(const pc::MachineConfig& base) : machine_(WithDrive(base), pc::ClockMode::kSimulated) {
    // The drivers' settings files are written next to the drivers. A private copy keeps them out
    // of the program directory and away from other tests.
    for (const char* name : kDrivers) {
      fs::copy_file(fs::path(SEQDECK_PROGRAM_DIR) / (std::string(name) + ".drv"),
                    dir_.path() / (std::string(name) + ".drv"));
    }
    g_in.clear();
    g_req = Requests{};
    // The timer server comes up before the driver host, since opening a driver adds a timer. The
    // destructor detaches the two in the opposite order.
    playback::TmServerAttach(machine_);
    playback::Init_Timer();
    drivers::VqDrvAttach(machine_, "D:");
    // Set for each rig because some drain cases raise it to 600, and the expected gaps elsewhere
    // assume 500.
    drivers::SetMaxSpeed(500);
    // The hooks stand in for the requester on screen. The radio hook also stores the new status in
    // the gadget, so that a driver looking at its radios after a revert sees the state it asked
    // for.
    drivers::SetDriverRequesterHooks(
        {[] { ++g_req.closes; }, [](const ErrorType* e, TextType*) { g_req.error = e; },
         [](GadgetType* g, std::uint8_t status) {
           Info(g).Status = status;
           g_req.radios.push_back({g, status});
         }});
    sink_ = std::make_shared<LogSink>();
  }
  // The hooks are cleared first, then the driver host is detached, and the timer server last. The
  // machine itself is still alive here, as members are destroyed after this body.
  ~Rig() {
    drivers::SetDriverRequesterHooks({});
    drivers::VqDrvDetach();
    playback::TmServerDetach();
  }

  // Connects the log to the port of that name ("mpu401@330", "com2").
  void Listen(const std::string& port_name) {
    pc::MidiPort* port = Port(port_name);
    ASSERT_NE(port, nullptr) << port_name;
    // Interrupts stay off until the end of the function, so no interrupt routine runs while the
    // port's sink is being changed.
    pc::InterruptsOff off(machine_.cpu());
    port->Connect(sink_);
  }
  // Compares names exactly and returns null when the machine has no such port.
  pc::MidiPort* Port(const std::string& name) {
    for (pc::MidiPort* p : pc::MidiPorts(machine_)) {
      if (p->name() == name) return p;
    }
    return nullptr;
  }
  // The port name must exist in this machine, because the lookup result is dereferenced unchecked.
  // The extra millisecond of simulated time lets the driver's interrupt routine take the bytes
  // before the test looks at g_in.
  void Feed(const std::string& port, const Bytes& bytes) {
    pc::FeedMidiInput(machine_, *Port(port), bytes.data(), bytes.size());
    Run(1);
  }
  // Goes through the driver's own output call, one byte at a time. With pacing active the bytes
  // may still be queued on return, so a test must run the clock or close the driver before it
  // reads the log.
  void Put(const Bytes& bytes) {
    for (std::uint8_t b : bytes) drivers::MIDI_Put(b);
  }
  // Moves simulated time on by this many milliseconds; timer routines and device interrupts due in
  // that span run meanwhile.
  void Run(int ms) { machine_.WaitUntil(machine_.Now() + pc::MsToNs(ms)); }
  fs::path Cfg(const std::string& name) const { return dir_.path() / (name + ".cfg"); }
  void WriteCfg(const std::string& name, const std::string& text) const { dir_.WriteFile(name + ".cfg", text); }

  pc::Machine& machine() { return machine_; }
  LogSink& log() { return *sink_; }

 private:
  // Drive index 3 is D:, the drive handed to VqDrvAttach, and it maps to the temporary directory.
  // The MIDI and audio devices are set to "none"; a test that wants the output connects the log
  // with Listen.
  pc::MachineConfig WithDrive(pc::MachineConfig config) const {
    config.drives['D' - 'A'] = dir_.str();
    config.mpu401.out = "none";
    config.mpu401.in = "none";
    config.audio_device = "none";
    return config;
  }

  // The order of these members matters: the machine's configuration needs the directory's path,
  // and the binding needs the machine. Destruction runs the other way, so the directory outlives
  // the machine that has it mounted.
  TempDir dir_;
  pc::Machine machine_;
  // The driver list lives on the program's heap.
  shell::MachineBinding binding_{machine_};
  // Shared with the port that Listen connects it to, so neither side depends on the other being
  // destroyed first.
  std::shared_ptr<LogSink> sink_;
};

// The default base 330h and interrupt 5 equal the port-card drivers' own defaults (816 and 5), so
// those drivers find this card without a settings file.
pc::MachineConfig Card(bool present, std::uint16_t base = 0x330, int irq = 5) {
  pc::MachineConfig c = pc::MachineConfig::Defaults();
  c.mpu401.present = present;
  c.mpu401.base = base;
  c.mpu401.irq = irq;
  return c;
}

// Port-card drivers that report a missing interface.
class NoCard : public ::testing::TestWithParam<const char*> {};

// A failed open leaves the timer and the interrupt vector in place, so the caller has to close the
// driver even then. The test compares timers, vector and interrupt masks from before the load with
// those after the close.
TEST_P(NoCard, OpenFailsWithNoInterfaceErrorOnceAndCloseStillUndoesEverything) {
  Rig rig(Card(false));
  // Interrupts 0 to 7 use vectors 8 to 0Fh, so 0Dh belongs to interrupt 5, the default of these
  // drivers.
  const QtVectorType before = drivers::DriverPcServices()->GetVector(drivers::DriverPcServices()->Context, 0x0D);
  // Port 21h holds the mask of the first interrupt controller and A1h that of the second. Both are
  // noted before the driver is even loaded.
  const std::uint8_t masks[2] = {rig.machine().ports().In(0x21), rig.machine().ports().In(0xA1)};
  const int timers = playback::Tm_ActiveCount();
  ASSERT_EQ(drivers::OpenDriver(GetParam()), DRVERR_OK);
  drivers::MIDI_Close();  // not open: nothing happens
  EXPECT_EQ(playback::Tm_ActiveCount(), timers);

  EXPECT_NE(drivers::MIDI_Open(&InProc, 0), 0);
  // The pacing timer is added although the open reported failure.
  EXPECT_EQ(playback::Tm_ActiveCount(), timers + 1);
  EXPECT_NE(drivers::DriverPcServices()->GetVector(drivers::DriverPcServices()->Context, 0x0D).Routine, before.Routine);
  const ErrorType* error = drivers::MIDI_GetError();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->Title, 0);
  EXPECT_EQ(Lines(error->Page1), (std::vector<std::uint16_t>{222}));
  EXPECT_EQ(Lines(error->Page2), (std::vector<std::uint16_t>{223, 224, 225}));
  EXPECT_EQ(error->Gad1, nullptr);
  EXPECT_EQ(drivers::MIDI_GetError(), nullptr) << "the reference is cleared by the call";

  // Output is accepted without a card too; the close that follows has to get rid of these bytes
  // and still return.
  rig.Put({0x90, 0x3C, 0x40});
  drivers::MIDI_Close();
  EXPECT_EQ(playback::Tm_ActiveCount(), timers);
  const QtVectorType after = drivers::DriverPcServices()->GetVector(drivers::DriverPcServices()->Context, 0x0D);
  EXPECT_EQ(after.Routine, before.Routine);
  EXPECT_EQ(rig.machine().ports().In(0x21), masks[0]);
  EXPECT_EQ(rig.machine().ports().In(0xA1), masks[1]);
  drivers::CloseDriver();
}

// The Wavecard driver is left out because it opens without an error when no card is there, as the
// next test shows. The serial driver does not use an MPU-401 at all.
INSTANTIATE_TEST_SUITE_P(PortCards, NoCard,
                         ::testing::Values("midi_pgb", "midi_ipx", "midi_tcd", "midi_pdu", "midi_lkn", "midi_lkc"),
                         [](const auto& p) { return std::string(p.param); });

TEST(Wavecard, NoErrorWithoutACardAndControlRegisterSetAndRestored) {
  {
    // The inner scope ends this rig before the second one is built, since both attach to the same
    // driver host and timer server.
    Rig rig(Card(false));
    ASSERT_EQ(drivers::OpenDriver("midi_wvc"), DRVERR_OK);
    EXPECT_EQ(drivers::MIDI_Open(&InProc, 0), 0);
    EXPECT_EQ(drivers::MIDI_GetError(), nullptr);
    drivers::MIDI_Close();
    drivers::CloseDriver();
  }
  // With the ordinary MPU-401 absent, the port named "mpu401@330" can only be the Wavecard's.
  pc::MachineConfig config = Card(false);
  config.wavecard = {true, 0x330, 9, "none", "none"};
  Rig rig(config);
  rig.Listen("mpu401@330");
  auto* card = rig.machine().FindDevice<pc::Wavecard>();
  ASSERT_NE(card, nullptr);
  // Puts a recognizable value in the control register at base + 6. Without it, a driver that
  // merely wrote a fixed value at the close could pass for one that restores the old one.
  rig.machine().ports().OutWord(0x336, 0x1234);
  ASSERT_EQ(drivers::OpenDriver("midi_wvc"), DRVERR_OK);
  EXPECT_EQ(drivers::MIDI_GetDevCaps()->Mode, MIDI_GM);
  EXPECT_EQ(drivers::MIDI_GetDevCaps()->Version, 0x0103);
  ASSERT_EQ(drivers::MIDI_Open(&InProc, 0), 0);
  EXPECT_EQ(card->control(), 0x0040);
  EXPECT_TRUE(card->uart_mode());
  rig.Put({0xC0, 0x05});
  rig.Feed("mpu401@330", {0x90, 0x3C, 0x40});  // IRQ 9: end of interrupt on both controllers
  // Sent without a status byte, so it also shows that running status survives from one interrupt
  // to the next. It could not arrive if the first interrupt had not been ended.
  rig.Feed("mpu401@330", {0x3C, 0x00});
  EXPECT_EQ(g_in, (std::vector<Message>{{0x90, 0x3C, 0x40}, {0x90, 0x3C, 0x00}}));
  drivers::MIDI_Close();
  EXPECT_EQ(card->control(), 0x1234);
  EXPECT_FALSE(card->uart_mode());
  // Read after the close, which sends whatever is still queued.
  EXPECT_EQ(rig.log().BytesFrom(0), (Bytes{0xC0, 0x05}));
  drivers::CloseDriver();
}

// A settings file together with the hardware it describes. For the port cards, card_base and
// card_irq have to match the numbers in the file, or the open would not find the card.
struct SettingsCase {
  const char* driver;
  std::string file;
  std::uint8_t mode;
  std::uint16_t card_base;
  int card_irq;
  int line;  // the line the driver unmasks
};

class Settings : public ::testing::TestWithParam<SettingsCase> {};

// The values are applied (the driver finds its card there and reports the
// mode), and unloading writes the same pairs back.
TEST_P(Settings, RoundTrip) {
  const SettingsCase& c = GetParam();
  pc::MachineConfig config = Card(true, c.card_base, c.card_irq);
  // The serial case uses port 1016, which is COM1 at 3F8h.
  config.com[0].present = true;
  Rig rig(config);
  // The file has to exist before the driver is loaded; its values are already in force at the
  // check of Mode, ahead of the open.
  rig.WriteCfg(c.driver, c.file);
  ASSERT_EQ(drivers::OpenDriver(c.driver), DRVERR_OK);
  EXPECT_EQ(drivers::MIDI_GetDevCaps()->Mode, c.mode);
  EXPECT_EQ(drivers::MIDI_Open(&InProc, 0), 0);
  const std::uint8_t mask = c.line < 8 ? rig.machine().ports().In(0x21) : rig.machine().ports().In(0xA1);
  EXPECT_EQ(mask & (1 << (c.line % 8)), 0) << "the configured line is unmasked";
  drivers::MIDI_Close();
  drivers::CloseDriver();
  EXPECT_EQ(ReadFile(rig.Cfg(c.driver)), c.file);
}

// The files hold decimal numbers: 768 is 300h, 800 is 320h, 816 is 330h and 1016 is 3F8h.
// Synthesizer type 1 reports MIDI_VQ and 2 reports MIDI_GM; the drivers without that key report
// MIDI_GM. In the serial case the card sits on interrupt 5, but the line to check is 4, which
// belongs to COM1.
INSTANTIATE_TEST_SUITE_P(
    Drivers, Settings,
    ::testing::Values(
        SettingsCase{"midi_pgb", Pairs({"[MIDI PORT]", "768", "[INTERRUPT]", "7", "[SYNTHESIZER TYPE]", "2"}), MIDI_GM,
                     0x300, 7, 7},
        SettingsCase{"midi_pdu", Pairs({"[MIDI PORT]", "816", "[INTERRUPT]", "10", "[SYNTHESIZER TYPE]", "1"}),
                     MIDI_VQ, 0x330, 10, 10},
        SettingsCase{"midi_wvc", Pairs({"[MIDI PORT]", "800", "[INTERRUPT]", "11"}), MIDI_GM, 0x320, 11, 11},
        SettingsCase{"midi_lkn", Pairs({"[MIDI PORT]", "768", "[INTERRUPT]", "7"}), MIDI_GM, 0x300, 7, 7},
        SettingsCase{"midi_com", Pairs({"[SERIAL PORT]", "1016", "[SYNTHESIZER TYPE]", "1"}), MIDI_VQ, 0x330, 5, 4}),
    [](const auto& p) { return std::string(p.param.driver); });

TEST(Settings, DefaultsWrittenAtTheScan) {
  Rig rig(Card(true));
  // No settings files exist yet, so the scan alone must create them with the defaults.
  drivers::ReadDriverDir();
  EXPECT_EQ(ReadFile(rig.Cfg("midi_ipx")),
            Pairs({"[MIDI PORT]", "816", "[INTERRUPT]", "5", "[SYNTHESIZER TYPE]", "1"}));
  EXPECT_EQ(ReadFile(rig.Cfg("midi_wvc")), Pairs({"[MIDI PORT]", "816", "[INTERRUPT]", "9"}));
  EXPECT_EQ(ReadFile(rig.Cfg("midi_lkc")), Pairs({"[MIDI PORT]", "816", "[INTERRUPT]", "5"}));
  EXPECT_EQ(ReadFile(rig.Cfg("midi_com")), Pairs({"[SERIAL PORT]", "760", "[SYNTHESIZER TYPE]", "2"}));
  std::vector<std::string> names;
  // The first and the last node of the list are not drivers: the walk starts after the head and
  // stops at the node that has no successor.
  for (const shell::Select_List* e = drivers::DriverList->Next; e->Next; e = e->Next)
    names.push_back(e->DosName + "=" + e->LongNameText());
  // Checked by membership, so the order of the list does not matter here.
  for (const char* expected : {"midi_pgb=Piggyback Board", "midi_ipx=Portcard IPX", "midi_tcd=ToneCard",
                               "midi_pdu=Portcard Duo", "midi_wvc=Wavecard", "midi_lkn=Larkin", "midi_lkc=LarkCard",
                               "midi_com=Serial (Orna-xx)"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  }
}

// Hostile settings files. A value the driver takes must be one its settings
// requester offers; any other falls back to the setting's default. A value
// that is no 16-bit number ends the reading, and the pairs before it stay
// applied. The open then hooks exactly one interrupt line, the one in force.
struct HostileCase {
  // Becomes part of the test's name, so it has to be unique in the suite and made of letters,
  // digits and underscores.
  const char* what;
  const char* driver;
  std::vector<const char*> values;  // the file's values, under the driver's keys
  std::vector<const char*> kept;    // the values in force, written at the unload
  // The interrupt line in force after the fallback. For the serial driver it follows from the
  // port: 3 for 760 and 744, 4 for 1016 and 1000.
  int line;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in place of the raw
// bytes of the structure.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.what; }

// The driver's pairs with these values; values beyond its keys get "[EXTRA]".
std::string SettingsFile(const std::string& driver, const std::vector<const char*>& values) {
  std::vector<const char*> keys{"[MIDI PORT]", "[INTERRUPT]", "[SYNTHESIZER TYPE]"};
  if (driver == "midi_com") keys = {"[SERIAL PORT]", "[SYNTHESIZER TYPE]"};
  // These three drivers have no synthesizer type, so the last key is dropped. A third value for
  // them then lands under "[EXTRA]".
  if (driver == "midi_wvc" || driver == "midi_lkn" || driver == "midi_lkc") keys.pop_back();
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += std::string(i < keys.size() ? keys[i] : "[EXTRA]") + "\r\n" + values[i] + "\r\n";
  }
  return out;
}

class HostileSettings : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileSettings, ValuesOutsideTheChoicesFallBackToTheDefault) {
  const HostileCase& c = GetParam();
  Rig rig(Card(true));
  rig.WriteCfg(c.driver, SettingsFile(c.driver, c.values));
  ASSERT_EQ(drivers::OpenDriver(c.driver), DRVERR_OK);
  pc::PortBus& ports = rig.machine().ports();
  // Read after loading and before opening, so the comparisons below show just what the open
  // changes.
  const std::uint8_t master = ports.In(0x21), slave = ports.In(0xA1);
  std::vector<void (*)(void*)> before;
  // All 256 vectors are noted, so a handler installed through an interrupt number outside the
  // valid range would be noticed too.
  for (int n = 0; n < 256; ++n) before.push_back(rig.machine().vectors().Get(static_cast<std::uint8_t>(n)).routine);

  // The result is ignored on purpose: where the port in force is 768 or 800 there is no card, and
  // the open fails. The interrupt line is hooked all the same.
  drivers::MIDI_Open(&InProc, 0);
  std::vector<int> changed;
  for (int n = 0; n < 256; ++n) {
    if (rig.machine().vectors().Get(static_cast<std::uint8_t>(n)).routine != before[static_cast<std::size_t>(n)]) {
      changed.push_back(n);
    }
  }
  const int vector = c.line <= 7 ? 8 + c.line : 0x70 + c.line - 8;
  EXPECT_EQ(changed, std::vector<int>{vector});
  if (c.line <= 7) {
    EXPECT_EQ(ports.In(0x21), master & ~(1 << c.line));
    EXPECT_EQ(ports.In(0xA1), slave);
  } else {
    EXPECT_EQ(ports.In(0x21), master & ~0x04);
    EXPECT_EQ(ports.In(0xA1), slave & ~(1 << (c.line - 8)));
  }
  drivers::MIDI_Close();
  drivers::CloseDriver();
  // Unloading saves the values in force, so the file ends up holding the corrected numbers and no
  // extra pair.
  EXPECT_EQ(ReadFile(rig.Cfg(c.driver)), SettingsFile(c.driver, c.kept));
}

// 258 and 513 are chosen for their low bytes, 2 and 1: cut down to a byte they would look like
// valid types, yet the default must win. 65535 still fits 16 bits, so only that setting falls back
// and the next pairs are read. 70000 does not fit, so reading stops and the type 2 after it is
// ignored, leaving 1. With one pair too many the last setting ends at its default: 800, 11, 1 on
// the Wavecard leaves 800 and 9.
INSTANTIATE_TEST_SUITE_P(
    Drivers, HostileSettings,
    ::testing::Values(
        // Port cards: port 816, interrupt 5, synthesizer type 1 by default.
        HostileCase{"ipx_irq100", "midi_ipx", {"816", "100", "2"}, {"816", "5", "2"}, 5},
        HostileCase{"ipx_irq200", "midi_ipx", {"816", "200", "1"}, {"816", "5", "1"}, 5},
        HostileCase{"ipx_irq0", "midi_ipx", {"816", "0", "2"}, {"816", "5", "2"}, 5},
        HostileCase{"pgb_irq12", "midi_pgb", {"816", "12", "2"}, {"816", "5", "2"}, 5},
        HostileCase{"tcd_port32", "midi_tcd", {"32", "7", "2"}, {"816", "7", "2"}, 7},
        HostileCase{"ipx_port817", "midi_ipx", {"817", "10", "1"}, {"816", "10", "1"}, 10},
        HostileCase{"pdu_port65535", "midi_pdu", {"65535", "7", "1"}, {"816", "7", "1"}, 7},
        HostileCase{"ipx_mode0", "midi_ipx", {"768", "7", "0"}, {"768", "7", "1"}, 7},
        HostileCase{"ipx_mode258", "midi_ipx", {"768", "7", "258"}, {"768", "7", "1"}, 7},
        HostileCase{"ipx_extra_pair", "midi_ipx", {"768", "7", "2", "9"}, {"768", "7", "1"}, 7},
        HostileCase{"ipx_port_negative", "midi_ipx", {"-1", "7", "2"}, {"816", "5", "1"}, 5},
        HostileCase{"ipx_irq_huge", "midi_ipx", {"768", "70000", "2"}, {"768", "5", "1"}, 5},
        HostileCase{"ipx_irq_text", "midi_ipx", {"768", "five", "2"}, {"768", "5", "1"}, 5},
        HostileCase{"ipx_mode_text", "midi_ipx", {"768", "10", "GM"}, {"768", "10", "1"}, 10},
        HostileCase{"ipx_mode_huge", "midi_ipx", {"768", "10", "99999999999"}, {"768", "10", "1"}, 10},
        // Wavecard: port 816, interrupt 9; its choices differ from the others'.
        HostileCase{"wvc_irq2", "midi_wvc", {"816", "2"}, {"816", "9"}, 9},
        HostileCase{"wvc_irq100", "midi_wvc", {"816", "100"}, {"816", "9"}, 9},
        HostileCase{"wvc_port768", "midi_wvc", {"768", "11"}, {"816", "11"}, 11},
        HostileCase{"wvc_extra_pair", "midi_wvc", {"800", "11", "1"}, {"800", "9"}, 9},
        HostileCase{"wvc_port_negative", "midi_wvc", {"-816", "11"}, {"816", "9"}, 9},
        // GM emulation: port 816, interrupt 5.
        HostileCase{"lkn_irq100", "midi_lkn", {"816", "100"}, {"816", "5"}, 5},
        HostileCase{"lkc_port544", "midi_lkc", {"544", "7"}, {"816", "7"}, 7},
        HostileCase{"lkn_irq_negative", "midi_lkn", {"768", "-5"}, {"768", "5"}, 5},
        HostileCase{"lkc_port_text", "midi_lkc", {"0x330", "7"}, {"816", "5"}, 5},
        // Serial: port 760 (line 3), synthesizer type 2.
        HostileCase{"com_port1017", "midi_com", {"1017", "1"}, {"760", "1"}, 3},
        HostileCase{"com_port0", "midi_com", {"0", "1"}, {"760", "1"}, 3},
        HostileCase{"com_mode0", "midi_com", {"1016", "0"}, {"1016", "2"}, 4},
        HostileCase{"com_mode513", "midi_com", {"1000", "513"}, {"1000", "2"}, 4},
        HostileCase{"com_port_text", "midi_com", {"COM1", "1"}, {"760", "2"}, 3},
        HostileCase{"com_mode_huge", "midi_com", {"1016", "65536"}, {"1016", "2"}, 4},
        HostileCase{"com_mode_negative", "midi_com", {"744", "-2"}, {"744", "2"}, 3}),
    [](const auto& p) { return std::string(p.param.what); });

// Describes a PC whose mouse holds the interrupt that the settings file asks for, and where the
// driver should move. Radio numbers count from the first interrupt radio, not from the start of
// the gadget list.
struct MouseCase {
  const char* driver;
  int mouse_irq;
  int irq_in_force;
  int chosen_radio;       // index among the interrupt radios
  int unavailable_radio;  // -1: none
  // The interrupt number that the unload writes to the settings file.
  int irq_after;
};

class MouseClash : public ::testing::TestWithParam<MouseCase> {};

TEST_P(MouseClash, LineReplacedAndMouseRadioUnavailable) {
  const MouseCase& c = GetParam();
  pc::MachineConfig config = Card(true);
  config.mouse_irq = c.mouse_irq;
  Rig rig(config);
  const bool wvc = std::string(c.driver) == "midi_wvc";
  // The synthesizer type is left out of the file, as it plays no part here; the check at the end
  // therefore looks for the interrupt pair and not for the whole text.
  rig.WriteCfg(c.driver, Pairs({"[MIDI PORT]", "816", "[INTERRUPT]", std::to_string(c.irq_in_force).c_str()}));
  ASSERT_EQ(drivers::OpenDriver(c.driver), DRVERR_OK);
  // Preparing the requester is the step after which the replaced line and the unavailable radio
  // are visible in the gadgets.
  drivers::MIDI_InitResource();
  const std::vector<GadgetType*> g = Gadgets();
  // Eight port radios come first, then five interrupt radios on the Wavecard or eight on the
  // others. The size check also asks for at least one gadget after them.
  const int irq_count = wvc ? 5 : 8;
  ASSERT_GE(g.size(), static_cast<std::size_t>(8 + irq_count + 1));
  for (int i = 0; i < irq_count; ++i) {
    GadgetType* radio = g[static_cast<std::size_t>(8 + i)];
    EXPECT_EQ(Info(radio).Status, i == c.chosen_radio ? 0 : 1) << i;
    const bool unavailable = i == c.unavailable_radio;
    EXPECT_EQ((radio->Flags & GAD_INACTIVE) != 0, unavailable) << i;
    // An unavailable radio takes its picture from another column, 12 in place of 9, besides
    // carrying the inactive flag.
    EXPECT_EQ(Info(radio).GadgetRender.XPos, unavailable ? 12 : 9) << i;
  }
  // Port 330h is the third port radio on the port cards but the sixth on the Wavecard, whose
  // choices are laid out differently.
  EXPECT_EQ(Info(g[wvc ? 5 : 2]).Status, 0) << "port 330 chosen";
  drivers::CloseDriver();
  EXPECT_NE(ReadFile(rig.Cfg(c.driver)).find("[INTERRUPT]\r\n" + std::to_string(c.irq_after) + "\r\n"),
            std::string::npos);
}

// In the first case the mouse and the settings both use 5: radio 3 goes inactive, radio 0 takes
// over, and 2 is saved. On the Wavecard 9 and 11 replace each other. A mouse interrupt of 0 stands
// for a mouse that blocks none of the choices, so 7 stays.
INSTANTIATE_TEST_SUITE_P(Drivers, MouseClash,
                         ::testing::Values(MouseCase{"midi_ipx", 5, 5, 0, 3, 2},  // "2/9" chosen, "5" unavailable
                                           MouseCase{"midi_lkn", 7, 7, 3, 4, 5},
                                           MouseCase{"midi_pgb", 0, 7, 4, -1, 7},  // PS/2 mouse: no clash
                                           MouseCase{"midi_wvc", 9, 9, 4, 2, 11},
                                           MouseCase{"midi_wvc", 11, 11, 2, 4, 9}),
                         [](const auto& p) {
                           return std::string(p.param.driver) + "_mouse" + std::to_string(p.param.mouse_irq);
                         });

// The paced drain: gaps between the bytes leaving the card. The timer
// server applies a period set from inside the routine at once when it is
// longer than the running one, and after the running period when it is
// shorter; so the first gap stays slow, the gaps before bytes 2 .. n - 15 are
// fast, and the last 14 bytes leave at the slow period. Single gaps may move
// by up to the server's early-run tolerance; the whole span may not.
struct DrainCase {
  const char* name;
  const char* driver;
  int burst;
  // The value given to SetMaxSpeed. Drivers with a fixed pace ignore it, which is why the expected
  // fast gap is a field of its own.
  std::uint16_t max_speed;
  std::uint32_t fast;
};

class Drain : public ::testing::TestWithParam<DrainCase> {};

TEST_P(Drain, OneBytePerCallFastWhileFifteenWait) {
  const DrainCase& c = GetParam();
  const bool serial = std::string(c.driver) == "midi_com";
  Rig rig(Card(true));
  rig.Listen(serial ? "com2" : "mpu401@330");
  // Set before the driver is loaded and opened, replacing the 500 from the rig's constructor.
  drivers::SetMaxSpeed(c.max_speed);
  ASSERT_EQ(drivers::OpenDriver(c.driver), DRVERR_OK);
  ASSERT_EQ(drivers::MIDI_Open(&InProc, 0), 0);
  rig.Run(4000);  // the GM emulation's patch download goes first
  // Marks the end of anything sent at the open, so that the burst is measured on its own.
  const std::size_t first = rig.log().sent.size();
  Bytes burst;
  for (int i = 0; i < c.burst; ++i) burst.push_back(static_cast<std::uint8_t>(i));
  rig.Put(burst);
  // Enough for the longest case: even 40 bytes at 1300 counts each take about 44 ms.
  rig.Run(100);
  ASSERT_EQ(rig.log().BytesFrom(first), burst);
  double span = 0;
  for (int i = 1; i < c.burst; ++i) {
    const pc::PcTime gap = rig.log().sent[first + i].when - rig.log().sent[first + i - 1].when;
    // For a burst of 20 the gaps before bytes 2 to 5 are fast and the other 15 slow, 4 * 500 + 15
    // * 1300 = 21500 counts in all. For 15 or 16 bytes the range is empty, and all gaps are slow.
    const double want = i >= 2 && i <= c.burst - 15 ? c.fast : 1300;
    span += want;
    EXPECT_NEAR(static_cast<double>(pc::NsToClocks(gap)), want, playback::Tm_MinCount) << "gap before byte " << i;
  }
  const pc::PcTime total = rig.log().sent[first + c.burst - 1].when - rig.log().sent[first].when;
  // The tight limit on the whole span shows that early timer runs do not add up: a gap that comes
  // short has to be made good by a later one.
  EXPECT_NEAR(static_cast<double>(pc::NsToClocks(total)), span, 2.0);
  drivers::MIDI_Close();
  drivers::CloseDriver();
}

// The Wavecard and midi_pgb cases follow a maximum speed of 600. The GM emulation and the serial
// driver keep 500 although 600 is set.
INSTANTIATE_TEST_SUITE_P(Drivers, Drain,
                         ::testing::Values(DrainCase{"Twenty", "midi_ipx", 20, 500, 500},
                                           DrainCase{"FifteenAllSlow", "midi_pdu", 15, 500, 500},
                                           DrainCase{"Sixteen", "midi_tcd", 16, 500, 500},
                                           DrainCase{"Forty", "midi_tcd", 40, 500, 500},
                                           DrainCase{"MaxSpeedWavecard", "midi_wvc", 20, 600, 600},
                                           DrainCase{"MaxSpeed", "midi_pgb", 30, 600, 600},
                                           DrainCase{"GmEmulationFixed", "midi_lkn", 30, 600, 500},
                                           DrainCase{"SerialFixed", "midi_com", 30, 600, 500}),
                         [](const auto& p) { return std::string(p.param.name); });

// More than the queue holds, put from interrupt context (as the sequencer
// does) and by a timer routine that outruns the port for seconds: every byte
// arrives once, in order.
std::vector<std::uint8_t> g_flood;
// Moved on by the timer routine and read by the test. It is reset before the timer is added, since
// the routine may run from then on.
std::size_t g_flood_next = 0;
void FloodTick() {
  // The bound on the index makes further ticks harmless once the flood is used up.
  for (int i = 0; i < 4 && g_flood_next < g_flood.size(); ++i) drivers::MIDI_Put(g_flood[g_flood_next++]);
}

TEST(Overflow, NoByteLostWhenTheSequencerOutrunsThePort) {
  Rig rig(Card(true));
  rig.Listen("mpu401@330");
  ASSERT_EQ(drivers::OpenDriver("midi_ipx"), DRVERR_OK);
  ASSERT_EQ(drivers::MIDI_Open(&InProc, 0), 0);
  Bytes burst;
  // Multiplying by 7 runs through all 128 data values before repeating, so a lost, doubled or
  // swapped byte shows up. No value reaches 80h.
  for (int i = 0; i < 10000; ++i) burst.push_back(static_cast<std::uint8_t>(i * 7 % 128));
  {
    // With interrupts off, no timer tick can empty the queue between two bytes; the driver has to
    // make room within MIDI_Put itself.
    pc::InterruptsOff off(rig.machine().cpu());
    rig.Put(burst);
  }
  g_flood.clear();
  // Cycles through 1 to 127, a different period from the burst's 128, so the two parts cannot be
  // mistaken for each other.
  for (int i = 0; i < 12000; ++i) g_flood.push_back(static_cast<std::uint8_t>(i % 127 + 1));
  g_flood_next = 0;
  // At its fastest, one byte per 500 counts, the port sends 2.6 bytes in the time that four are
  // put, so the queue keeps growing. The 12000 bytes need 3000 ticks, about 3.3 s, which fits in
  // the 5 s run.
  const std::uint8_t slot = playback::Add_Timer(&FloodTick, 1300);  // 4 bytes per 1300 counts
  ASSERT_NE(slot, 0);
  rig.Run(5000);
  playback::Remove_Timer(slot);
  EXPECT_EQ(g_flood_next, g_flood.size());
  // The close sends what is still queued, so the log is complete only after it.
  drivers::MIDI_Close();
  Bytes expected = burst;
  expected.insert(expected.end(), g_flood.begin(), g_flood.end());
  EXPECT_EQ(rig.log().BytesFrom(0), expected);
  drivers::CloseDriver();
}

// With every timer slot taken the driver cannot pace; it sends each byte
// as it is put, and closing still works.
void Idle() {}

TEST(Overflow, NoTimerSlotLeftSendsAtOnce) {
  Rig rig(Card(true));
  rig.Listen("mpu401@330");
  // Remembers the filler slots so that they can be given back at the end. They have to be taken
  // before the open, which is when the driver asks for its own.
  std::vector<std::uint8_t> taken;
  while (playback::Tm_ActiveCount() < playback::Tm_MaxTimers) taken.push_back(playback::Add_Timer(&Idle, 60000));
  ASSERT_EQ(drivers::OpenDriver("midi_tcd"), DRVERR_OK);
  ASSERT_EQ(drivers::MIDI_Open(&InProc, 0), 0);
  rig.Put({0x90, 0x3C, 0x40});
  // Checked without running the clock first: the bytes must be out by the time the put returns.
  EXPECT_EQ(rig.log().BytesFrom(0), (Bytes{0x90, 0x3C, 0x40}));
  drivers::MIDI_Close();
  drivers::CloseDriver();
  for (std::uint8_t slot : taken) playback::Remove_Timer(slot);
}

// Closing while the timer server is stopped: the queue is sent anyway, and
// the close returns.
TEST(Overflow, CloseWithTheTimerStoppedSendsTheRest) {
  Rig rig(Card(true));
  rig.Listen("mpu401@330");
  ASSERT_EQ(drivers::OpenDriver("midi_pgb"), DRVERR_OK);
  ASSERT_EQ(drivers::MIDI_Open(&InProc, 0), 0);
  // Lets the driver's new timer slot start running before the server is stopped.
  rig.Run(100);
  Bytes bytes;
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<std::uint8_t>(i % 128));
  rig.Put(bytes);
  // From here no tick will send anything, so the 300 bytes can only leave through the close
  // itself.
  playback::Stop_Timer();
  const pc::PcTime start = rig.machine().Now();
  drivers::MIDI_Close();
  // A close that waited for the timer would hang. At MIDI's 31250 bits per second, 300 bytes of
  // ten bits take 96 ms, well inside the limit.
  EXPECT_LT(rig.machine().Now() - start, pc::MsToNs(500));
  EXPECT_EQ(rig.log().BytesFrom(0), bytes);
  // Started again before the unload and the rig's teardown, so the timer server is handed back
  // running.
  playback::Restart_Timer();
  drivers::CloseDriver();
}

struct InputCase {
  const char* driver;
  std::uint16_t base;
  int irq;
  // The name of the machine's port that matches base, as Rig::Port looks it up.
  const char* port;
};

class Input : public ::testing::TestWithParam<InputCase> {};

TEST_P(Input, RunningStatusGivesTwoMessagesAndTheLineStaysAlive) {
  const InputCase& c = GetParam();
  const bool serial = std::string(c.driver) == "midi_com";
  // In the serial cases base and irq describe the COM port, so the MPU-401 keeps its defaults and
  // does not land on the same addresses.
  Rig rig(serial ? Card(true) : Card(true, c.base, c.irq));
  rig.WriteCfg(c.driver, serial
                             ? Pairs({"[SERIAL PORT]", std::to_string(c.base).c_str()})
                             : Pairs({"[MIDI PORT]", std::to_string(c.base).c_str(), "[INTERRUPT]",
                                      std::to_string(c.irq).c_str()}));
  ASSERT_EQ(drivers::OpenDriver(c.driver), DRVERR_OK);
  ASSERT_EQ(drivers::MIDI_Open(&InProc, 0), 0);
  // The second note has no status byte: 3C 00 reuses the 90h before it and must come out as a
  // complete message.
  rig.Feed(c.port, {0x90, 0x3C, 0x40, 0x3C, 0x00});
  EXPECT_EQ(g_in, (std::vector<Message>{{0x90, 0x3C, 0x40}, {0x90, 0x3C, 0x00}}));
  // After the end of interrupt the next bytes are taken too.
  rig.Feed(c.port, {0xB3, 0x07, 0x64, 0xF8, 0x01, 0x02});
  ASSERT_EQ(g_in.size(), 4u);
  EXPECT_EQ(g_in[2], (Message{0xB3, 0x07, 0x64}));
  EXPECT_EQ(g_in[3], (Message{0xF8, 0x01, 0x02})) << "every status byte becomes the running status";
  // An interrupt that was not ended would remain in service and block its own line and those of
  // lower priority.
  EXPECT_FALSE(rig.machine().pic().InService(c.irq));
  drivers::MIDI_Close();
  drivers::CloseDriver();
}

// The test names are built from driver and interrupt, so two cases of one driver need different
// interrupts, as with the two serial ones.
INSTANTIATE_TEST_SUITE_P(Drivers, Input,
                         ::testing::Values(InputCase{"midi_ipx", 0x330, 5, "mpu401@330"},
                                           InputCase{"midi_tcd", 0x300, 10, "mpu401@300"},
                                           InputCase{"midi_lkc", 0x330, 7, "mpu401@330"},
                                           InputCase{"midi_com", 0x3F8, 4, "com1"},
                                           InputCase{"midi_com", 0x2F8, 3, "com2"}),
                         [](const auto& p) { return std::string(p.param.driver) + "_irq" + std::to_string(p.param.irq); });

// The GM emulation: download, channel map, 120 -> 123.

TEST(GmEmulation, PatchDownloadAtOpen) {
  Rig rig(Card(true));
  rig.Listen("mpu401@330");
  ASSERT_EQ(drivers::OpenDriver("midi_lkn"), DRVERR_OK);
  EXPECT_EQ(drivers::MIDI_GetDevCaps()->NumCh, 9);
  ASSERT_EQ(drivers::MIDI_Open(&InProc, 0), 0);
  rig.Run(1000);  // about 0.8 s at the fast period
  const Bytes all = rig.log().BytesFrom(0);
  // 128 programs with one message of 15 bytes each.
  ASSERT_EQ(all.size(), 1920u);
  EXPECT_EQ(Bytes(all.begin(), all.begin() + 15),
            (Bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x05, 0x00, 0x00, 0x00, 0x00, 0x18, 0x32, 0x02, 0x2F, 0xF7}));
  EXPECT_EQ(Bytes(all.end() - 15, all.end()),
            (Bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x05, 0x07, 0x78, 0x03, 0x32, 0x18, 0x32, 0x02, 0x7B, 0xF7}));
  // Each message has five leading bytes, eight that count for the checksum, the checksum and F7h.
  // In the first one the eight add up to 81, and 81 + 47 (2Fh) is 128. Bytes 6 and 7 form an
  // address in units of seven bits that moves by 8 per program; for the last one, 7 * 128 + 120 =
  // 1016 = 127 * 8.
  for (std::size_t n = 0; n < 128; ++n) {
    const std::uint8_t* m = &all[n * 15];
    int sum = 0;
    for (int i = 5; i < 13; ++i) sum += m[i];
    EXPECT_EQ((sum + m[13]) % 128, 0) << "checksum of program " << n;
    EXPECT_EQ(m[6] * 128 + m[7], static_cast<int>(n) * 8) << "patch memory address";
  }
  const pc::PcTime took = rig.log().sent.back().when - rig.log().sent.front().when;
  // 1920 bytes have 1919 gaps: 1904 fast ones, plus the first and the last 14 at the slow period.
  EXPECT_NEAR(pc::NsToClocks(took), 1904 * 500.0 + 15 * 1300.0, 2.0);  // as the drain test explains
  drivers::MIDI_Close();
  drivers::CloseDriver();
}

// The bytes put into the driver and those expected on the wire after the patch download.
struct FilterCase {
  const char* name;
  Bytes in, out;
};

class GmFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(GmFilter, MapsChannelsAndAllSoundOff) {
  Rig rig(Card(true));
  rig.Listen("mpu401@330");
  ASSERT_EQ(drivers::OpenDriver("midi_lkc"), DRVERR_OK);
  ASSERT_EQ(drivers::MIDI_Open(&InProc, 0), 0);
  rig.Put(GetParam().in);
  // The download takes about 0.8 s and is queued ahead of these bytes, so a shorter run would end
  // before they are sent.
  rig.Run(1200);
  // Skips the 1920 bytes of the patch download.
  EXPECT_EQ(rig.log().BytesFrom(1920), GetParam().out);
  drivers::MIDI_Close();
  drivers::CloseDriver();
}

// Channels 1 to 8 move up by one, 9 and 16 go to channel 1, and 10 stays for the drums. 78h
// becomes 7Bh only where it is the controller number of a control change, so the filter has to
// follow the position in the message. In the last case the SysEx interrupts a control change: 64h
// afterwards still counts as the value of controller 7, which makes the next 78h a controller
// number again.
INSTANTIATE_TEST_SUITE_P(
    Cases, GmFilter,
    ::testing::Values(FilterCase{"NoteOnChannel1", {0x90, 0x3C, 0x64}, {0x91, 0x3C, 0x64}},
                      FilterCase{"Drums", {0x99, 0x24, 0x64}, {0x99, 0x24, 0x64}},
                      FilterCase{"Channel9", {0x98, 0x3C, 0x64}, {0x90, 0x3C, 0x64}},
                      FilterCase{"Channel16", {0xCF, 0x05}, {0xC0, 0x05}},
                      FilterCase{"AllSoundOff", {0xB0, 0x78, 0x00}, {0xB1, 0x7B, 0x00}},
                      FilterCase{"ValueNotController", {0xB0, 0x07, 0x78}, {0xB1, 0x07, 0x78}},
                      FilterCase{"RunningStatus", {0xB0, 0x07, 0x64, 0x78, 0x00}, {0xB1, 0x07, 0x64, 0x7B, 0x00}},
                      FilterCase{"NotAControlChange", {0xE2, 0x78, 0x78}, {0xE3, 0x78, 0x78}},
                      FilterCase{"SysExUntouched",
                                 {0xB0, 0x07, 0xF0, 0x78, 0x78, 0x78, 0xF7, 0x64, 0x78, 0x00},
                                 {0xB1, 0x07, 0xF0, 0x78, 0x78, 0x78, 0xF7, 0x64, 0x7B, 0x00}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(GmEmulation, InputIsNotMapped) {
  Rig rig(Card(true));
  ASSERT_EQ(drivers::OpenDriver("midi_lkn"), DRVERR_OK);
  ASSERT_EQ(drivers::MIDI_Open(&InProc, 0), 0);
  // Both the channel and controller 78h would be altered on the way out; on the way in they must
  // arrive as sent. The patch download is still running at this point.
  rig.Feed("mpu401@330", {0x90, 0x3C, 0x40, 0xB0, 0x78, 0x00});
  EXPECT_EQ(g_in, (std::vector<Message>{{0x90, 0x3C, 0x40}, {0xB0, 0x78, 0x00}}));
  drivers::MIDI_Close();
  drivers::CloseDriver();
}

// The serial driver.
TEST(Serial, RegisterSequenceAtCom1AndHandlerOnLine4) {
  pc::MachineConfig config = Card(true);
  config.com[0].present = false;  // a recorder answers at 3F8h instead
  Rig rig(config);
  std::vector<std::pair<int, int>> regs;  // (offset, value); value -1 for a read
  // The claim is held for the rest of the test. It is declared after regs and rig, so it is
  // released before the vector its routines write to and before the port bus.
  const pc::PortBus::Claim recorder = rig.machine().ports().Map(
      0x3F8, 8,
      [&regs](std::uint16_t port) {
        regs.push_back({port - 0x3F8, -1});
        // In the line status register 60h means that the transmitter is empty, so the driver finds
        // the port ready. Other registers read the same value, which does no harm here.
        return std::uint8_t{0x60};
      },
      [&regs](std::uint16_t port, std::uint8_t v) {
        regs.push_back({port - 0x3F8, v});
      });
  rig.WriteCfg("midi_com", Pairs({"[SERIAL PORT]", "1016", "[SYNTHESIZER TYPE]", "1"}));
  ASSERT_EQ(drivers::OpenDriver("midi_com"), DRVERR_OK);
  EXPECT_EQ(drivers::MIDI_GetDevCaps()->Mode, MIDI_VQ);
  const std::uint8_t mask = rig.machine().ports().In(0x21);
  ASSERT_EQ(drivers::MIDI_Open(&InProc, 0), 0);
  // Offsets 0 and 1 address the divisor only while bit 7 of offset 3 is set, so 80h has to come
  // first and 03h, eight data bits without parity, after it. Divisor 3 gives 115200 / 3 = 38400
  // bits per second. The reads of offsets 5 and 0 come before the last write, which enables the
  // receive interrupt.
  EXPECT_EQ(regs, (std::vector<std::pair<int, int>>{
                      {3, 0x80}, {0, 3}, {1, 0}, {3, 0x03}, {4, 0x01}, {5, -1}, {4, 0x0B}, {0, -1}, {5, -1}, {1, 0x01}}));
  EXPECT_NE(rig.machine().vectors().Get(0x0C).routine, nullptr);
  EXPECT_EQ(rig.machine().ports().In(0x21), mask & ~0x10);
  regs.clear();
  rig.Put({0x90, 0x3C});
  rig.Run(100);  // a new timer slot starts when the running timer period ends
  // Two data writes and nothing else: the paced output does not read the line status here.
  EXPECT_EQ(regs, (std::vector<std::pair<int, int>>{{0, 0x90}, {0, 0x3C}}));
  drivers::MIDI_Close();
  EXPECT_EQ(rig.machine().ports().In(0x21), mask);
  drivers::CloseDriver();
}

TEST(Serial, Com2At38400ThroughTheUart) {
  Rig rig(Card(false));
  rig.Listen("com2");
  // No settings file is written, so the default port 760 is in force, which is 2F8h or COM2. The
  // absent MPU-401 does not matter to this driver.
  ASSERT_EQ(drivers::OpenDriver("midi_com"), DRVERR_OK);
  EXPECT_EQ(drivers::MIDI_Open(&InProc, 0), 0);
  EXPECT_EQ(drivers::MIDI_GetError(), nullptr);
  pc::Uart8250* com2 = rig.machine().FindDevice<pc::ComPorts>()->Port(1);
  EXPECT_EQ(com2->bit_rate(), 38400u);
  EXPECT_EQ(com2->line_control(), 0x03);
  EXPECT_EQ(com2->modem_control(), 0x0B);
  rig.Put({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
  drivers::MIDI_Close();  // waits for the queue to run empty
  EXPECT_EQ(rig.log().BytesFrom(0), (Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
  drivers::CloseDriver();
}

struct SerialMouseCase {
  int mouse_irq;
  // How many serial ports the BIOS reports; the radios for ports beyond that number become
  // unavailable.
  int bios_ports;
  const char* port_in_force;
  // Indexed from COM1 to COM4, in the order of the first four gadgets.
  bool available[4];
  int chosen;
  // Equal to port_in_force when that port is still available.
  const char* port_after;
};

class SerialClash : public ::testing::TestWithParam<SerialMouseCase> {};

TEST_P(SerialClash, PortsUnavailableAndPortMoved) {
  const SerialMouseCase& c = GetParam();
  pc::MachineConfig config = Card(true);
  config.mouse_irq = c.mouse_irq;
  config.bios_serial_ports = c.bios_ports;
  Rig rig(config);
  rig.WriteCfg("midi_com", Pairs({"[SERIAL PORT]", c.port_in_force, "[SYNTHESIZER TYPE]", "2"}));
  ASSERT_EQ(drivers::OpenDriver("midi_com"), DRVERR_OK);
  drivers::MIDI_InitResource();
  const std::vector<GadgetType*> g = Gadgets();
  // Four ports, two synthesizer types and one further gadget. The loop and the checks below rely
  // on this layout.
  ASSERT_EQ(g.size(), 7u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ((g[i]->Flags & GAD_INACTIVE) == 0, c.available[i]) << "COM" << i + 1;
    EXPECT_EQ(Info(g[i]).GadgetRender.XPos, c.available[i] ? 9 : 12) << "COM" << i + 1;
    EXPECT_EQ(Info(g[i]).Status, i == c.chosen ? 0 : 1) << "COM" << i + 1;
  }
  EXPECT_EQ(Info(g[5]).Status, 0) << "GM radio chosen";
  EXPECT_EQ(Info(g[4]).Status, 1);
  drivers::CloseDriver();
  EXPECT_EQ(ReadFile(rig.Cfg("midi_com")), Pairs({"[SERIAL PORT]", c.port_after, "[SYNTHESIZER TYPE]", "2"}));
}

// COM1 and COM3 share interrupt 4, COM2 and COM4 interrupt 3, so one mouse takes out two ports.
// With the mouse on 3, both 760 (COM2) and 744 (COM4) move to 1016 (COM1); with it on 4, 1000
// (COM3) moves to 760. Two BIOS ports leave COM3 and COM4 unavailable.
INSTANTIATE_TEST_SUITE_P(Rules, SerialClash,
                         ::testing::Values(SerialMouseCase{3, 4, "760", {true, false, true, false}, 0, "1016"},
                                           SerialMouseCase{3, 4, "744", {true, false, true, false}, 0, "1016"},
                                           SerialMouseCase{4, 4, "1000", {false, true, false, true}, 1, "760"},
                                           SerialMouseCase{0, 2, "760", {true, true, false, false}, 1, "760"},
                                           SerialMouseCase{0, 4, "744", {true, true, true, true}, 3, "744"}),
                         [](const auto& p) {
                           return "mouse" + std::to_string(p.param.mouse_irq) + "_bios" + std::to_string(p.param.bios_ports) +
                                  "_port" + p.param.port_in_force;
                         });

// The radio routines' port and interrupt tests.
int RadioIndex(std::uint16_t value, std::initializer_list<std::uint16_t> choices) {
  // Counts along the choices and gives -1 when the value is not among them.
  int i = 0;
  for (std::uint16_t c : choices) {
    if (c == value) return i;
    ++i;
  }
  return -1;
}

void Choose(const std::vector<GadgetType*>& group, int index) {
  // Acts like a click: the whole group is updated first, so exactly one radio is chosen by the
  // time its routine runs. The index must be inside the group.
  for (std::size_t i = 0; i < group.size(); ++i) Info(group[i]).Status = static_cast<int>(i) == index ? 0 : 1;
  group[static_cast<std::size_t>(index)]->UserData();
}

TEST(RadioTests, PortWithoutACardFailsAndRevertRestoresTheRadio) {
  Rig rig(Card(true));
  ASSERT_EQ(drivers::OpenDriver("midi_ipx"), DRVERR_OK);
  drivers::MIDI_InitResource();
  const std::vector<GadgetType*> g = Gadgets();
  const std::vector<GadgetType*> ports(g.begin(), g.begin() + 8);
  // The choices are listed in the order of the port radios, which makes this 2.
  const int at330 = RadioIndex(0x330, {0x300, 0x320, 0x330, 0x370, 0x3B0, 0x3F0, 0x1330, 0x13F0});

  Choose(ports, 0);  // 300h: no card there
  ASSERT_NE(g_req.error, nullptr);
  EXPECT_EQ(g_req.error->Title, 123);
  EXPECT_EQ(Lines(g_req.error->Page1), (std::vector<std::uint16_t>{328}));
  EXPECT_EQ(Lines(g_req.error->Page2), (std::vector<std::uint16_t>{329, 330}));
  ASSERT_NE(g_req.error->Gad1, nullptr);
  ASSERT_NE(g_req.error->Gad2, nullptr);
  EXPECT_EQ(g_req.error->Gad1->Text->Text, 334);
  EXPECT_EQ(g_req.error->Gad2->Text->Text, 335);
  EXPECT_EQ(g_req.error->Gad1->Flags, GAD_TEXT);
  EXPECT_EQ(g_req.error->Gad1->Wide, 100);
  EXPECT_EQ(g_req.error->Gad1->Heigh, 21);

  g_req.error->Gad2->UserData();  // revert
  EXPECT_EQ(g_req.closes, 1);
  // The refused radio is released first, then the one for the old port is chosen again. The status
  // goes through the hook, so the host can redraw both.
  ASSERT_EQ(g_req.radios.size(), 2u);
  EXPECT_EQ(g_req.radios[0], std::make_pair(ports[0], std::uint8_t{1}));
  EXPECT_EQ(g_req.radios[1], std::make_pair(ports[static_cast<std::size_t>(at330)], std::uint8_t{0}));

  // Clears the error pointer; otherwise the null check after the next choice would see the old
  // requester.
  g_req = Requests{};
  Choose(ports, at330);  // the card answers: no requester
  EXPECT_EQ(g_req.error, nullptr);

  Choose(ports, 0);
  ASSERT_NE(g_req.error, nullptr);
  g_req.error->Gad1->UserData();  // accept keeps 300h
  EXPECT_EQ(g_req.closes, 1);
  drivers::CloseDriver();
  // 768 is 300h: the accepted port is saved although no card answers there.
  EXPECT_EQ(ReadFile(rig.Cfg("midi_ipx")), Pairs({"[MIDI PORT]", "768", "[INTERRUPT]", "5", "[SYNTHESIZER TYPE]", "1"}));
}

struct IrqTestCase {
  const char* driver;
  int card_irq;
  // Positions among the interrupt radios: one for a line the card does not use, and the one for
  // its real line.
  int wrong_radio, right_radio;
  int irq_count;
};

class IrqRadioTest : public ::testing::TestWithParam<IrqTestCase> {};

TEST_P(IrqRadioTest, CardOnAnotherLineFailsItsOwnLinePasses) {
  const IrqTestCase& c = GetParam();
  Rig rig(Card(true, 0x330, c.card_irq));
  rig.Listen("mpu401@330");
  ASSERT_EQ(drivers::OpenDriver(c.driver), DRVERR_OK);
  drivers::MIDI_InitResource();
  const std::vector<GadgetType*> g = Gadgets();
  const std::vector<GadgetType*> irqs(g.begin() + 8, g.begin() + 8 + c.irq_count);

  // The driver asks the card for its version and waits for the interrupt on the chosen line. The
  // card raises a different one, so the requester must come up.
  Choose(irqs, c.wrong_radio);
  ASSERT_NE(g_req.error, nullptr);
  EXPECT_EQ(g_req.error->Title, 123);
  EXPECT_EQ(Lines(g_req.error->Page1), (std::vector<std::uint16_t>{331}));
  EXPECT_EQ(Lines(g_req.error->Page2), (std::vector<std::uint16_t>{332, 333}));
  g_req.error->Gad2->UserData();  // revert
  ASSERT_FALSE(g_req.radios.empty());
  EXPECT_EQ(g_req.radios.front(), std::make_pair(irqs[static_cast<std::size_t>(c.wrong_radio)], std::uint8_t{1}));

  g_req = Requests{};
  Choose(irqs, c.right_radio);
  EXPECT_EQ(g_req.error, nullptr) << "the version request interrupts on the card's line";

  // The card still works after the probing.
  ASSERT_EQ(drivers::MIDI_Open(&InProc, 0), 0);
  // Keeps anything sent during the probing out of the comparison.
  const std::size_t first = rig.log().sent.size();
  rig.Put({0xC9, 0x10});  // channel 10: the same on the GM emulation
  rig.Feed("mpu401@330", {0x80, 0x3C, 0x00});
  EXPECT_EQ(g_in, (std::vector<Message>{{0x80, 0x3C, 0x00}}));
  drivers::MIDI_Close();
  const Bytes out = rig.log().BytesFrom(first);
  ASSERT_GE(out.size(), 2u);
  // Only the last two bytes are compared, because the GM emulation sends its patch download ahead
  // of them. The close before has emptied the queue.
  EXPECT_EQ(Bytes(out.end() - 2, out.end()), (Bytes{0xC9, 0x10}));
  drivers::CloseDriver();
}

// Interrupt 5 is radio 3 on the port cards and radio 0 on the Wavecard, which has five choices in
// place of eight.
INSTANTIATE_TEST_SUITE_P(Drivers, IrqRadioTest,
                         ::testing::Values(IrqTestCase{"midi_ipx", 5, 4, 3, 8},   // "7" fails, "5" passes
                                           IrqTestCase{"midi_pdu", 10, 3, 6, 8},  // "5" fails, "10" passes
                                           IrqTestCase{"midi_lkn", 5, 7, 3, 8},
                                           IrqTestCase{"midi_wvc", 5, 1, 0, 5}),
                         [](const auto& p) { return std::string(p.param.driver); });

// MIDI thru: the host's input routine puts what arrives back out, on the
// channel the input filter names.
struct ThruCase {
  const char* name;
  const char* driver;
  // 0 to 15 moves the input to that channel, counted from zero; 16 leaves it as it came.
  std::uint8_t filter;
  Bytes in, out;
};

class Thru : public ::testing::TestWithParam<ThruCase> {};

TEST_P(Thru, InputComesBackOut) {
  const ThruCase& c = GetParam();
  Rig rig(Card(true));
  rig.Listen("mpu401@330");
  ASSERT_EQ(drivers::OpenDriver(c.driver), DRVERR_OK);
  ASSERT_EQ(drivers::MIDI_Open(&playback::Decode_MIDI_In, 0), 0);
  // Long enough for the GM emulation's patch download to finish, so that the mark taken next lies
  // behind it.
  rig.Run(1500);
  const std::size_t first = rig.log().sent.size();
  playback::MidiInFilter = c.filter;
  rig.Feed("mpu401@330", c.in);
  rig.Run(100);
  // The filter is a global of the playback code, so it goes back to 16 before other tests run.
  playback::MidiInFilter = 16;
  EXPECT_EQ(rig.log().BytesFrom(first), c.out);
  drivers::MIDI_Close();
  drivers::CloseDriver();
}

// The thru writes complete messages: the second note of the rechannelled case gets a 93h of its
// own although it came in with running status. A note off leaves as a note on with velocity 0. The
// GM emulation's channel map applies to the thru as well, turning 90h into 91h.
INSTANTIATE_TEST_SUITE_P(
    Cases, Thru,
    ::testing::Values(ThruCase{"AllChannels", "midi_ipx", 16, {0x92, 0x3C, 0x40}, {0x92, 0x3C, 0x40}},
                      ThruCase{"Rechannelled", "midi_ipx", 3, {0x90, 0x3C, 0x40, 0x3D, 0x41}, {0x93, 0x3C, 0x40, 0x93, 0x3D, 0x41}},
                      ThruCase{"NoteOffAsNoteOn", "midi_pgb", 5, {0x80, 0x3C, 0x40}, {0x95, 0x3C, 0x00}},
                      ThruCase{"GmEmulationMapsTheThru", "midi_lkn", 16, {0x90, 0x3C, 0x40}, {0x91, 0x3C, 0x40}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
