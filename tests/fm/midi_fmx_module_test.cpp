// The built midi_fmx.drv module through its image record, with a service
// table whose ports decode into chip register writes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drivers/abi/qtdr_driver.h"

namespace {

// Collects what the module does through its service table and callbacks. Unlike a real chip it
// counts writes outside the four chip ports, so a test can require that there were none.
struct Recorder {
  std::uint16_t base = 0x220;
  int address[2] = {0, 0};
  int regs[2][256] = {};
  int disabled = 0;
  long port_writes_outside = 0;
  std::vector<std::uint32_t> timer_periods;
  std::vector<std::uint8_t> removed_slots;
  std::vector<std::uint16_t> callbacks;
};
Recorder* rec = nullptr;

std::uint8_t InByte(void*, std::uint16_t) { return 0; }
void OutByte(void*, std::uint16_t port, std::uint8_t value) {
  const int offset = port - rec->base;
  if (offset < 0 || offset > 3) {
    ++rec->port_writes_outside;
    return;
  }
  // Offsets 0 and 2 latch the register number of bank 0 and bank 1, offsets 1 and 3 store data
  // there.
  if (offset % 2 == 0) {
    rec->address[offset / 2] = value;
  } else {
    rec->regs[offset / 2][rec->address[offset / 2]] = value;
  }
}
std::uint16_t InWord(void*, std::uint16_t) { return 0xFFFF; }
void OutWord(void*, std::uint16_t, std::uint16_t) {}
// Up on disable and down on enable, so 0 at the end of a test means that the calls were balanced.
void Disable(void*) { ++rec->disabled; }
void Enable(void*) { --rec->disabled; }
QtVectorType GetVector(void*, std::uint8_t) { return {}; }
QtVectorType SetVector(void*, std::uint8_t, QtVectorType) { return {}; }
std::uint16_t Equipment(void*) { return 0; }
std::uint8_t SerialPorts(void*) { return 2; }
int MouseIrq(void*) { return 0; }
void Wait(void*) {}
void Delay(void*, std::uint32_t) {}
std::int64_t Now(void*) { return 0; }

QtTimerProcType timer_proc = nullptr;
// Keeps the routine so that a test can run ticks by hand; no real timer is involved. The returned
// slot 3 is what the module must later hand back to RemoveTimer.
std::uint8_t AddTimer(QtTimerProcType proc, std::uint32_t period) {
  timer_proc = proc;
  rec->timer_periods.push_back(period);
  return 3;
}
void ModifyTimer(std::uint8_t, std::uint32_t) {}
void RemoveTimer(std::uint8_t slot) { rec->removed_slots.push_back(slot); }
std::uint16_t Callback(std::uint16_t msg, void*) {
  rec->callbacks.push_back(msg);
  return 0;
}

// Filled by position, so the order must match the structure: version, size, context, then the
// functions.
const QtPcServicesType kServices = {QTDR_PC_SERVICES_VERSION, sizeof(QtPcServicesType), nullptr, InByte, OutByte,
                                    InWord, OutWord, Disable, Enable, GetVector, SetVector, Equipment, SerialPorts,
                                    MouseIrq, Wait, Delay, Now};

// Loads the module afresh for each test and plays the host's part by filling the callback and
// service fields of its image record.
class MidiFmxModule : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path path = std::filesystem::path(SEQDECK_PROGRAM_DIR) / "midi_fmx.drv";
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    auto get = reinterpret_cast<QTDR_GetImageType>(dlsym(handle_, QTDR_IMAGE_SYMBOL));
    ASSERT_NE(get, nullptr);
    image_ = get();
    rec = &recorder_;
    // The callbacks and services must be in place before any MIDI entry is called, because opening
    // the module adds its timer and writes to the ports.
    image_->Add_Timer = AddTimer;
    image_->Modify_Timer = ModifyTimer;
    image_->Remove_Timer = RemoveTimer;
    image_->DriverCallback = Callback;
    image_->Pc = &kServices;
  }
  void TearDown() override {
    // Unloading discards the module's data, so the next SetUp starts from its built-in defaults.
    // One test calls TearDown and SetUp itself to check just that.
    if (handle_ != nullptr) dlclose(handle_);
    rec = nullptr;
  }
  void Put(std::initializer_list<int> bytes) {
    for (int b : bytes) image_->MIDI_Put(static_cast<std::uint8_t>(b));
  }
  // Follows the gadget list and keeps the three-state ones, which leaves out the closing button.
  // Status 0 marks the chosen port and 1 the others.
  std::vector<int> RadioStatuses() {
    std::vector<int> s;
    for (GadgetType* g = image_->MIDI_GetDevCaps()->Res_Gadgets; g != nullptr; g = g->NextGadget) {
      if (g->Flags & GAD_THREESTATE) s.push_back(static_cast<ThreeStateInfoType*>(g->GadgetInfo)->Status);
    }
    return s;
  }

  void* handle_ = nullptr;
  DriverImageType* image_ = nullptr;
  Recorder recorder_;
};

TEST_F(MidiFmxModule, ImageAndCapabilities) {
  EXPECT_EQ(std::memcmp(image_->Indent, "QTDR", 4), 0);
  const CapsType* caps = image_->MIDI_GetDevCaps();
  // The capabilities are returned as a pointer into the image record itself, not as a separate
  // copy.
  ASSERT_EQ(caps, &image_->Caps);
  EXPECT_STREQ(caps->Name, "FM Synth Driver");
  EXPECT_STREQ(caps->Description, "Standard MIDI GM Emulation, for Sound Blaster Pro 2 (OPL3)");
  EXPECT_EQ(caps->Version, 0x0100);
  EXPECT_EQ(caps->NumCh, 16);
  EXPECT_EQ(caps->NumPoly, 18);
  EXPECT_EQ(caps->IO, 1);
  EXPECT_EQ(caps->Mode, MIDI_VQ);
  EXPECT_GT(std::strlen(caps->Rights), 0u);
  EXPECT_EQ(std::strchr(caps->Rights, '\n'), nullptr);
  EXPECT_EQ(caps->X, 242);
  EXPECT_EQ(caps->Y, 60);
  EXPECT_EQ(caps->W, 155);
  EXPECT_EQ(caps->H, 195);
  ASSERT_NE(caps->Res_Title, nullptr);
  EXPECT_EQ(caps->Res_Title->Text, 386);
  EXPECT_EQ(image_->MIDI_GetError(), nullptr);
}

TEST_F(MidiFmxModule, SettingsRequesterRecords) {
  const CapsType* caps = image_->MIDI_GetDevCaps();
  std::vector<int> kinds;
  for (GFXLayerType* l = caps->Res_GFXLayer; l != nullptr; l = l->Next) kinds.push_back(l->GFXType);
  EXPECT_EQ(kinds, (std::vector<int>{LAYER_FILLBOX, LAYER_COL3RECT, LAYER_GROUP, LAYER_PTXT}));
  // Third in the list just checked is the group layer; the cast is valid only for that order, as
  // is the one for the text layer after it.
  const auto* group = static_cast<GroupType*>(caps->Res_GFXLayer->Next->Next->GFXLayer);
  EXPECT_EQ(group->Text->Text, 326);
  std::vector<std::string> labels;
  for (auto* t = static_cast<TextPType*>(caps->Res_GFXLayer->Next->Next->Next->GFXLayer); t; t = t->Next) {
    labels.push_back(t->Text);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"220", "240", "260", "280"}));
  int i = 0;
  for (GadgetType* g = caps->Res_Gadgets; g != nullptr; g = g->NextGadget, ++i) {
    if (i < 4) {
      EXPECT_EQ(g->Flags, GAD_THREESTATE);
      EXPECT_EQ(g->X, 32);
      EXPECT_EQ(g->Y, 30 + 15 * i);
      // Each radio button excludes the other three but not itself: for the second one, 0x0F
      // without bit 1 is 0x0D.
      EXPECT_EQ(g->MutualExclude, 0x0Fu & ~(1u << i));
      EXPECT_EQ(g->GadgetRender.XPos, 6);
      EXPECT_EQ(static_cast<ThreeStateInfoType*>(g->GadgetInfo)->GadgetRender.XPos, 9);
    } else {
      EXPECT_EQ(g->X, 28);
      EXPECT_EQ(g->Y, 118);
      EXPECT_EQ(g->Text->Text, 153);
    }
  }
  // Four port buttons and the closing button, which also proves that both branches of the loop
  // ran.
  EXPECT_EQ(i, 5);
}

TEST_F(MidiFmxModule, SettingsPairAndPortRadios) {
  const std::uint8_t* key = nullptr;
  std::uint16_t value = 0;
  EXPECT_EQ(image_->MIDI_WriteConfig(CONFIG_FIRST, &key, &value), 0);
  ASSERT_NE(key, nullptr);
  // The key is a length-prefixed string: its first byte is the count, and the text follows without
  // relying on a terminator.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(key) + 1, key[0]), "[PORT]");
  EXPECT_EQ(value, 0x220);
  image_->MIDI_InitResource();
  EXPECT_EQ(RadioStatuses(), (std::vector<int>{0, 1, 1, 1}));

  const std::uint8_t any_key[] = {3, 'a', 'b', 'c'};
  // The key text is not compared: abc is accepted as well as [PORT]. What counts is the position,
  // so the first pair sets 260 and the next one is ignored.
  image_->MIDI_ReadConfig(CONFIG_FIRST, any_key, 0x260);
  image_->MIDI_ReadConfig(CONFIG_NEXT, any_key, 0x280);
  image_->MIDI_InitResource();
  EXPECT_EQ(RadioStatuses(), (std::vector<int>{1, 1, 0, 1}));
  image_->MIDI_ReadConfig(CONFIG_FIRST, any_key, 0x388);
  image_->MIDI_InitResource();
  EXPECT_EQ(RadioStatuses(), (std::vector<int>{0, 1, 1, 1})) << "a port outside the choices falls back to 220";

  // The user picks 240: the toolkit has updated the statuses, then runs the routine.
  GadgetType* radio0 = image_->MIDI_GetDevCaps()->Res_Gadgets;
  GadgetType* radio1 = radio0->NextGadget;
  // Does what the toolkit does before calling the routine, which reads the statuses to find the
  // new port.
  static_cast<ThreeStateInfoType*>(radio0->GadgetInfo)->Status = 1;
  static_cast<ThreeStateInfoType*>(radio1->GadgetInfo)->Status = 0;
  radio1->UserData();
  image_->MIDI_WriteConfig(CONFIG_FIRST, &key, &value);
  EXPECT_EQ(value, 0x240);

  // Three links on from the second radio button is the fifth gadget, the closing button. Its
  // routine only asks the host to close the requester.
  GadgetType* ok = radio1->NextGadget->NextGadget->NextGadget;
  ok->UserData();
  EXPECT_EQ(recorder_.callbacks, (std::vector<std::uint16_t>{CM_CLOSE_REQ}));

  // Loaded again, the driver starts from its built-in defaults.
  TearDown();
  SetUp();
  image_->MIDI_WriteConfig(CONFIG_FIRST, &key, &value);
  EXPECT_EQ(value, 0x220);
}

// A port outside the requester's choices would send the chip's register
// writes to whatever answers there (32 is the interrupt controller): the
// driver plays at its default port 220h instead.
TEST_F(MidiFmxModule, APortOutsideTheChoicesFallsBackToTheDefault) {
  const std::uint8_t any_key[] = {6, '[', 'P', 'O', 'R', 'T', ']'};
  for (const std::uint16_t port : {0x0000, 0x0020, 0x0221, 0x0388, 0x2E0, 0xFFFF}) {
    SCOPED_TRACE(port);
    // A valid port other than the default goes first. If the bad value were merely ignored, 260
    // would remain, so reading 220 proves a real fallback.
    image_->MIDI_ReadConfig(CONFIG_FIRST, any_key, 0x260);
    image_->MIDI_ReadConfig(CONFIG_FIRST, any_key, port);
    const std::uint8_t* key = nullptr;
    std::uint16_t value = 0;
    image_->MIDI_WriteConfig(CONFIG_FIRST, &key, &value);
    EXPECT_EQ(value, 0x220);
    // Starts each round with empty registers, so a key-on bit left from the round before cannot
    // pass for this one. The global pointer stays valid because the object is overwritten in
    // place.
    recorder_ = Recorder{};
    image_->MIDI_Open(nullptr, 0);
    Put({0x90, 60, 100});
    bool key_on = false;
    for (int bank = 0; bank < 2; ++bank) {
      for (int reg = 0xB0; reg <= 0xB8; ++reg) key_on = key_on || (recorder_.regs[bank][reg] & 0x20) != 0;
    }
    EXPECT_TRUE(key_on) << "the note reached the chip at 220h";
    Put({0x80, 60, 0});
    image_->MIDI_Close();
    // Covers opening, playing and closing, so none of the register writes went to the rejected
    // port.
    EXPECT_EQ(recorder_.port_writes_outside, 0);
  }
}

TEST_F(MidiFmxModule, OpenPlayClose) {
  EXPECT_EQ(image_->MIDI_Open(nullptr, 0), 0);
  EXPECT_EQ(recorder_.timer_periods, (std::vector<std::uint32_t>{5681}));
  EXPECT_EQ(recorder_.regs[1][0x05], 0x01) << "OPL3 mode";
  EXPECT_EQ(recorder_.regs[0][0xBD], 0x40);
  Put({0x90, 60, 100});
  EXPECT_EQ(recorder_.regs[0][0xB0], 0x31);
  EXPECT_EQ(recorder_.regs[0][0xA0], 0x57);
  ASSERT_NE(timer_proc, nullptr);
  Put({0xB0, 1, 127});
  // Vibrato steps on every second tick, so eight ticks are four steps, a quarter of the period,
  // where the offset is well away from zero.
  for (int i = 0; i < 8; ++i) timer_proc();
  EXPECT_NE(recorder_.regs[0][0xA0], 0x57) << "the tick runs the vibrato";
  EXPECT_EQ(recorder_.disabled, 0);
  image_->MIDI_Close();
  // A host may close twice; the timer slot must be given back once, or it could take away a slot
  // that has since gone to someone else.
  image_->MIDI_Close();
  EXPECT_EQ(recorder_.removed_slots, (std::vector<std::uint8_t>{3})) << "the second close does nothing";
  Put({0x80, 60, 0});
  // The frequency register still responds after closing, because only the timer was removed and
  // the byte parser keeps writing to the chip.
  EXPECT_EQ(recorder_.regs[0][0xB0] & 0x20, 0) << "bytes act on the chip while closed too";
  EXPECT_EQ(recorder_.port_writes_outside, 0);
}

}  // namespace
