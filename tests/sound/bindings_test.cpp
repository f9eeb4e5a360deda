// The host side of the sound hardware, end to end on a simulated-clock PC:
// Nuked OPL3 and FluidSynth into a WAV file, the MIDI capture, RtMidi where
// there is no ALSA sequencer, a serial device on a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/fluid_module.h"
#include "host/host_session.h"
#include "host/rtmidi_ports.h"
#include "host/script.h"
#include "pc/mpu401.h"
#include "pc/uart8250.h"
#include "sound/sound_test_util.h"

namespace {

using sound_test::ReadFile;
using sound_test::ReadWav;
using sound_test::SendCommand;
using sound_test::TempDir;

host::HostOptions SimOptions(const std::string& wav, const std::string& capture = "") {
  host::HostOptions options;
  // With `headless` set the mix goes to the WAV file and no audio device is opened, so results
  // don't depend on the host's sound hardware.
  options.headless = true;
  options.clock = pc::ClockMode::kSimulated;
  options.wav_file = wav;
  options.capture_midi_file = capture;
  return options;
}

pc::MachineConfig QuietConfig() {
  pc::MachineConfig config = pc::MachineConfig::Defaults();
  // With MPU-401 OUT unconnected, no soundfont is needed and only what a test connects itself can
  // be heard in the recording.
  config.mpu401.out = "none";
  return config;
}

void OplWrite(pc::Machine& m, int bank, std::uint8_t reg, std::uint8_t value) {
  // Each bank has its own pair of ports, register select and then data: base and base + 1 for bank
  // 0, base + 2 and base + 3 for bank 1.
  const auto base = static_cast<std::uint16_t>(m.config().opl3_base + 2 * bank);
  m.ports().Out(base, reg);
  m.ports().In(base);  // the delay read, as the FM driver does
  m.ports().Out(base + 1, value);
}

// A plain sine on channel 0 of `bank`: the modulator silent, the carrier
// at full level, sustained; `speakers` 0x10 left, 0x20 right, 0x30 both.
void OplSine(pc::Machine& m, int bank, int block, int fnum, std::uint8_t speakers = 0x30) {
  // This register lies in bank 1 whichever bank the note uses. It comes first because the second
  // bank and the speaker bits work only in OPL3 mode.
  OplWrite(m, 1, 0x05, 0x01);  // OPL3 mode
  // Each row holds a register, the modulator's value and the carrier's value. The carrier's
  // register is three above the modulator's, as the loop below adds.
  const std::uint8_t regs[][3] = {{0x20, 0x21, 0x21}, {0x40, 0x3F, 0x00}, {0x60, 0xF0, 0xF0},
                                  {0x80, 0x00, 0x00}, {0xE0, 0x00, 0x00}};
  for (const auto& r : regs) {
    OplWrite(m, bank, r[0], r[1]);             // modulator, slot 0
    OplWrite(m, bank, r[0] + 3, r[2]);         // carrier, slot 3
  }
  OplWrite(m, bank, 0xC0, speakers);
  OplWrite(m, bank, 0xA0, static_cast<std::uint8_t>(fnum & 0xFF));
  // The key-on bit 0x20 goes out last, when the sound and the low pitch bits are already set. For
  // block 4 and fnum 577 (0x241), register A0 gets 41 and B0 gets 20 | 10 | 02 = 32.
  OplWrite(m, bank, 0xB0, static_cast<std::uint8_t>(0x20 | (block << 2) | (fnum >> 8)));
}

double OplHz(int block, int fnum);

TEST(OplAudio, NoteThroughThePortsSoundsAtItsPitchInBothBanks) {
  const struct {
    // The first two notes are the same in either bank, so a bank that is silent or out of tune
    // shows up by comparison; the others vary block and fnum.
    int bank, block, fnum;
  } notes[] = {{0, 4, 577}, {1, 4, 577}, {1, 5, 343}, {0, 3, 685}};
  for (const auto& n : notes) {
    TempDir dir;
    const std::string wav_path = dir.File("opl.wav");
    {
      pc::Machine m(QuietConfig(), pc::ClockMode::kSimulated);
      host::AttachSoundAndMidi(m, SimOptions(wav_path));
      // An onset off the render grid shows that a register write takes effect at its own time and
      // isn't moved to the next periodic render. Together with the 895 ms below it makes exactly
      // one second.
      m.Delay(105 * pc::kNsPerMs);  // between two of the periodic renders
      OplSine(m, n.bank, n.block, n.fnum);
      m.Delay(895 * pc::kNsPerMs);
      // Detaching comes before the machine is destroyed, and the file is read only after both.
      host::DetachSoundAndMidi(m);
    }
    const auto wav = ReadWav(wav_path);
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.bits, 16);
    ASSERT_EQ(wav.frames(), static_cast<std::size_t>(wav.rate));  // one second of PC time
    const std::size_t onset = static_cast<std::size_t>(wav.rate) * 105 / 1000;
    // The peak must be exactly 0: the chip gives pure silence before the first key-on, so a single
    // early sample fails the test.
    EXPECT_EQ(sound_test::PeakAbs(wav, 0, onset), 0) << "sound before the note";
    // It starts at the writes' sample position (CNemuopl spaces buffered
    // writes two chip samples apart, so the key-on lands about 1 ms later).
    EXPECT_GT(sound_test::PeakAbs(wav, onset, onset + static_cast<std::size_t>(wav.rate) * 3 / 1000), 0);
    // Measuring starts 2400 frames after the onset, so the start of the note doesn't pull the
    // level down.
    EXPECT_GT(sound_test::Rms(wav, onset + 2400, wav.frames()), 1000.0);
    const double expected = OplHz(n.block, n.fnum);
    EXPECT_NEAR(sound_test::ZeroCrossingHz(wav, onset + 4800, wav.frames()), expected, expected * 0.01)
        << "bank " << n.bank << " block " << n.block << " fnum " << n.fnum;
    // Both speakers carry it.
    double right = 0;
    // Samples are interleaved, so 2 * f + 1 is the right one of frame f.
    for (std::size_t f = onset + 2400; f < wav.frames(); ++f) right += std::abs(wav.samples[2 * f + 1]);
    EXPECT_GT(right, 0);
  }
}

// The OPL3 pitch formula, with 49716 Hz as the chip's own sample rate. Block 4 and fnum 577 give
// 577 * 49716 / 65536, about 437.7 Hz; block 5 and fnum 343 give about 520.4 Hz.
double OplHz(int block, int fnum) { return fnum * 49716.0 / double(1 << (20 - block)); }

TEST(OplAudio, BanksAreSeparateChipHalvesAndStereoIsInterleavedLeftRight) {
  TempDir dir;
  const std::string wav_path = dir.File("banks.wav");
  {
    pc::Machine m(QuietConfig(), pc::ClockMode::kSimulated);
    host::AttachSoundAndMidi(m, SimOptions(wav_path));
    // The two pitches lie almost a fifth of their value apart while the check allows 1 %, so
    // swapped speakers or mixed banks can't pass.
    OplSine(m, 0, 4, 577, 0x10);  // bank 0, channel 0: left only
    OplSine(m, 1, 5, 343, 0x20);  // bank 1, channel 0: right only
    m.Delay(500 * pc::kNsPerMs);
    host::DetachSoundAndMidi(m);
  }
  const auto wav = ReadWav(wav_path);
  ASSERT_TRUE(wav.valid);
  // Leaves out the first 50 ms, where the notes begin.
  const std::size_t from = static_cast<std::size_t>(wav.rate) / 20;
  EXPECT_NEAR(sound_test::ZeroCrossingHz(wav, from, wav.frames(), 0), OplHz(4, 577), OplHz(4, 577) * 0.01);
  EXPECT_NEAR(sound_test::ZeroCrossingHz(wav, from, wav.frames(), 1), OplHz(5, 343), OplHz(5, 343) * 0.01);
}

TEST(OplAudio, RealClockRendersFromTheInterruptThread) {
  TempDir dir;
  const std::string wav_path = dir.File("real.wav");
  {
    pc::Machine m(QuietConfig(), pc::ClockMode::kReal);
    host::HostOptions options = SimOptions(wav_path);
    options.clock = pc::ClockMode::kReal;
    host::AttachSoundAndMidi(m, options);
    m.Start();
    OplSine(m, 0, 4, 577);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // PC time is stopped before the sound side is detached, so the interrupt thread isn't
    // rendering while its targets are taken down.
    m.Stop();
    host::DetachSoundAndMidi(m);
  }
  const auto wav = ReadWav(wav_path);
  ASSERT_TRUE(wav.valid);
  // No figure on time here: only that the mix flowed while PC time ran.
  EXPECT_GT(wav.frames(), static_cast<std::size_t>(wav.rate) / 10);
  // Only the second half is measured, since the note may begin late on a busy host.
  EXPECT_GT(sound_test::Rms(wav, wav.frames() / 2, wav.frames()), 1000.0);
}

TEST(OplAudio, SimulatedRunsGiveIdenticalWavFiles) {
  TempDir dir;
  std::string files[2];
  for (int run = 0; run < 2; ++run) {
    files[run] = dir.File("run" + std::to_string(run) + ".wav");
    pc::Machine m(QuietConfig(), pc::ClockMode::kSimulated);
    host::AttachSoundAndMidi(m, SimOptions(files[run]));
    for (int i = 0; i < 8; ++i) {
      // The odd nanoseconds put each group of writes at a different place between samples, so any
      // rounding that differed from run to run would change the file.
      m.Delay(37 * pc::kNsPerMs + i * 1111);
      // Banks alternate, blocks run from 3 to 5 and fnum from 400 to 617, which stays within its
      // ten bits.
      OplSine(m, i & 1, 3 + (i % 3), 400 + 31 * i);
    }
    m.Delay(250 * pc::kNsPerMs);
    host::DetachSoundAndMidi(m);
  }
  const std::string a = ReadFile(files[0]);
  // More than a 44-byte header and 10000 stereo frames of 4 bytes each: two empty recordings would
  // be equal as well and prove nothing.
  EXPECT_GT(a.size(), 44u + 4 * 10000);
  EXPECT_EQ(a, ReadFile(files[1]));
}

// An empty path means that no soundfont was found; the tests that need one then skip instead of
// failing.
bool SoundfontInstalled() { return !host::ResolveSoundfont("").empty(); }

TEST(FluidAudio, NoteThroughAConnectedPortSounds) {
  if (!SoundfontInstalled()) GTEST_SKIP() << "no General MIDI soundfont installed (timgm6mb-soundfont)";
  const struct {
    const char* name;
    std::string mpu_out, com1;
  } cases[] = {{"MPU-401 OUT = fluidsynth", "fluidsynth", "none"},
               {"MPU-401 OUT = auto", "auto", "none"},
               {"COM1 = fluidsynth", "none", "fluidsynth"}};
  for (const auto& c : cases) {
    TempDir dir;
    const std::string wav_path = dir.File("fluid.wav");
    {
      pc::MachineConfig config = QuietConfig();
      // Without the OPL3, whatever the recording holds comes from FluidSynth.
      config.opl3_present = false;
      config.mpu401.out = c.mpu_out;
      config.com[0].connect = c.com1;
      config.fluidsynth_gain = 0.2;  // the level the figures below were taken at
      pc::Machine m(config, pc::ClockMode::kSimulated);
      host::AttachSoundAndMidi(m, SimOptions(wav_path));
      const bool via_com = c.com1 != "none";
      if (!via_com) {
        // The MPU-401 starts in intelligent mode and passes data bytes on only after command 3F
        // has put it in UART mode. A COM port needs no such step.
        ASSERT_TRUE(SendCommand(m, 0x330, 0x3F));
      }
      auto send = [&](std::uint8_t b) { m.ports().Out(via_com ? 0x3F8 : 0x330, b); };
      m.Delay(205 * pc::kNsPerMs);  // between two of the periodic renders
      // Program change to piano on channel 1, then note-on for key 69 (0x45) at velocity 112.
      for (const std::uint8_t b : {0xC0, 0x00, 0x90, 0x45, 0x70}) send(b);
      m.Delay(495 * pc::kNsPerMs);
      for (const std::uint8_t b : {0x45, 0x00}) send(b);  // running status note off
      m.Delay(300 * pc::kNsPerMs);
      host::DetachSoundAndMidi(m);
    }
    const auto wav = ReadWav(wav_path);
    ASSERT_TRUE(wav.valid) << c.name;
    // 205, 495 and 300 ms add up to one second, so the frame count must equal the sample rate.
    ASSERT_EQ(wav.frames(), static_cast<std::size_t>(wav.rate)) << c.name;
    const std::size_t onset = static_cast<std::size_t>(wav.rate) * 205 / 1000;
    EXPECT_EQ(sound_test::PeakAbs(wav, 0, onset), 0) << c.name;
    // The piano's attack is audible within a few milliseconds.
    EXPECT_GT(sound_test::PeakAbs(wav, onset, onset + static_cast<std::size_t>(wav.rate) * 10 / 1000), 0) << c.name;
    // The window runs from 480 to 9600 frames after the onset, past the first attack and well
    // before the note-off 495 ms later.
    EXPECT_GT(sound_test::Rms(wav, onset + 480, onset + 480 * 20), 300.0) << c.name;
  }
}

TEST(FluidAudio, MachineFileGainScalesTheOutput) {
  if (!SoundfontInstalled()) GTEST_SKIP() << "no General MIDI soundfont installed (timgm6mb-soundfont)";
  // FluidSynth's gain is a plain factor on its output: twice the gain, twice
  // the level.
  double rms[2] = {0, 0};
  // Both gains are low enough to stay clear of clipping, which would flatten the louder run and
  // lower the ratio.
  const double gains[2] = {0.2, 0.4};
  for (int i = 0; i < 2; ++i) {
    TempDir dir;
    const std::string wav_path = dir.File("gain.wav");
    {
      pc::MachineConfig config = QuietConfig();
      config.opl3_present = false;
      config.mpu401.out = "fluidsynth";
      config.fluidsynth_gain = gains[i];
      pc::Machine m(config, pc::ClockMode::kSimulated);
      host::AttachSoundAndMidi(m, SimOptions(wav_path));
      ASSERT_TRUE(SendCommand(m, 0x330, 0x3F));
      for (const std::uint8_t b : {0xC0, 0x00, 0x90, 0x45, 0x70}) m.ports().Out(0x330, b);
      m.Delay(400 * pc::kNsPerMs);
      host::DetachSoundAndMidi(m);
    }
    const auto wav = ReadWav(wav_path);
    ASSERT_TRUE(wav.valid);
    rms[i] = sound_test::Rms(wav, 0, wav.frames());
  }
  // Guards the division: with a nearly silent first run the ratio would mean nothing.
  ASSERT_GT(rms[0], 100.0);
  EXPECT_NEAR(rms[1] / rms[0], 2.0, 0.02);
}

TEST(MidiCapture, LinesCarryPcTimePortAndByte) {
  TempDir dir;
  const std::string capture = dir.File("capture.tsv");
  {
    pc::MachineConfig config = QuietConfig();
    // A second MPU-401 at another port shows that the log tells the cards apart by their base
    // address.
    config.wavecard = pc::MidiCardConfig{true, 0x240, 11, "none", "none"};
    pc::Machine m(config, pc::ClockMode::kSimulated);
    host::AttachSoundAndMidi(m, SimOptions("", capture));
    m.ports().Out(0x330, 0x90);  // intelligent mode: does not leave
    ASSERT_TRUE(SendCommand(m, 0x330, 0x3F));
    ASSERT_TRUE(SendCommand(m, 0x240, 0x3F));
    m.Delay(1500 * pc::kNsPerUs);
    m.ports().Out(0x330, 0x90);
    // The time is now 1501001 ns, logged as 1501. The two bytes that follow share this stamp,
    // because port writes take no simulated time.
    m.Delay(1001);  // 1.001 us: the log keeps whole microseconds
    m.ports().Out(0x330, 0x3C);
    m.ports().Out(0x240, 0xF8);
    m.Delay(2 * pc::kNsPerSecond);
    m.ports().Out(0x2F8, 0xC3);
    m.ports().Out(0x3FB, 0x80);  // divisor latch access: not a transmission
    m.ports().Out(0x3F8, 0x03);
    // Clears the latch bit again, so the 0A that follows on the same port is a transmission and is
    // logged, while the 03 before it set the divisor.
    m.ports().Out(0x3FB, 0x03);
    m.ports().Out(0x3F8, 0x0A);
    host::DetachSoundAndMidi(m);
  }
  // Six writes are expected to leave no more than five lines: neither the 90 sent in intelligent
  // mode nor the divisor byte appears.
  EXPECT_EQ(ReadFile(capture),
            "1500\tmpu401@330\t90\n"
            "1501\tmpu401@330\t3c\n"
            "1501\tmpu401@240\tf8\n"
            "2001501\tcom2\tc3\n"
            "2001501\tcom1\t0a\n");
}

TEST(RtMidiPorts, WithoutAnAlsaSequencerOneMessageAndThePortsRunUnconnected) {
  // An empty error means that the ports could be listed, so the situation tested here can't be
  // produced on this host.
  if (host::ListMidiPorts().error.empty()) GTEST_SKIP() << "this machine has an ALSA sequencer";
  TempDir dir;
  const std::string capture = dir.File("capture.tsv");
  pc::MachineConfig config = QuietConfig();
  config.mpu401.out = "rtmidi:0";
  config.mpu401.in = "rtmidi:Keyboard";
  config.com[1].connect = "rtmidi:1";
  testing::internal::CaptureStderr();
  {
    pc::Machine m(config, pc::ClockMode::kSimulated);
    host::AttachSoundAndMidi(m, SimOptions("", capture));
    ASSERT_TRUE(SendCommand(m, 0x330, 0x3F));
    m.ports().Out(0x330, 0xFE);
    m.ports().Out(0x2F8, 0xFE);
    host::DetachSoundAndMidi(m);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  // Three connections fail for the same reason, yet there is one line, and the loop below looks
  // for each owner in it.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("no ALSA sequencer"), std::string::npos) << err;
  for (const char* owner : {"mpu401@330 MIDI OUT (rtmidi:0)", "mpu401@330 MIDI IN (rtmidi:Keyboard)", "com2 (rtmidi:1)"}) {
    EXPECT_NE(err.find(owner), std::string::npos) << owner << " in: " << err;
  }
  // The capture records bytes whether or not their port is connected. No delay was run, so both
  // stand at time 0.
  EXPECT_EQ(ReadFile(capture), "0\tmpu401@330\tfe\n0\tcom2\tfe\n");
}

TEST(RtMidiPorts, PortChosenByNumberExactNameOrPart) {
  const std::vector<std::string> names{"Midi Through:Midi Through Port-0 14:0", "USB Keys:USB Keys MIDI 1 20:0", "20"};
  const struct {
    const char* wanted;
    // "1" also occurs in the first name (14:0) but gives index 1, so a number is tried before a
    // part of a name. "3" lies past the last index, 2. "usb keys" shows that case is ignored, and
    // an empty wish matches nothing although it is part of every name.
    int index;
  } cases[] = {{"0", 0}, {"1", 1}, {"3", -1}, {"usb keys", 1}, {"Through", 0}, {"piano", -1}, {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(host::MatchMidiPort(names, c.wanted), c.index) << c.wanted;
}

TEST(SoundFaults, MissingSoundfontOrUnwritableFilesGiveOneMessageEachAndRunOn) {
  TempDir dir;
  const std::string wav_path = dir.File("out.wav");
  pc::MachineConfig config = pc::MachineConfig::Defaults();
  config.mpu401.out = "fluidsynth";
  // Three separate faults are set up: the soundfont and the serial device don't exist, and the
  // capture file is asked for in a missing directory.
  config.soundfont = dir.File("missing.sf2");
  config.com[0].connect = "serial:" + dir.File("no-such-tty");
  testing::internal::CaptureStderr();
  {
    pc::Machine m(config, pc::ClockMode::kSimulated);
    host::AttachSoundAndMidi(m, SimOptions(wav_path, dir.File("no-dir/capture.tsv")));
    ASSERT_TRUE(SendCommand(m, 0x330, 0x3F));
    m.ports().Out(0x330, 0x90);
    m.ports().Out(0x3F8, 0x90);
    OplSine(m, 0, 4, 577);
    m.Delay(100 * pc::kNsPerMs);
    host::DetachSoundAndMidi(m);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
  EXPECT_NE(err.find("missing.sf2 not found"), std::string::npos) << err;
  EXPECT_NE(err.find("no-such-tty"), std::string::npos) << err;
  EXPECT_NE(err.find("--capture-midi="), std::string::npos) << err;
  // The OPL3 still reaches the recording.
  const auto wav = ReadWav(wav_path);
  ASSERT_TRUE(wav.valid);
  // The 100 ms run has to be longer than the 2400 frames left out here, or there would be nothing
  // to measure.
  EXPECT_GT(sound_test::Rms(wav, 2400, wav.frames()), 1000.0);
}

TEST(SoundFaults, NamedAudioDeviceThatDoesNotExistIsOneMessage) {
  pc::MachineConfig config = QuietConfig();
  config.audio_device = "seqdeck-test-no-such-device";
  host::HostOptions options;  // real clock, not headless
  testing::internal::CaptureStderr();
  {
    pc::Machine m(config, pc::ClockMode::kReal);
    host::AttachSoundAndMidi(m, options);
    OplSine(m, 0, 4, 577);
    // The machine is never started, so the message has to come from attaching and not from PC time
    // passing.
    host::DetachSoundAndMidi(m);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("no audio device"), std::string::npos) << err;
}

TEST(SdlAudio, TheMixReachesTheAudioDevice) {
  // SDL's "disk" driver is an audio device that writes what it plays to a
  // file: raw 16-bit stereo here.
  TempDir dir;
  const std::string raw = dir.File("device.raw");
  // Both variables have to be set before attaching, because SDL reads them when it opens the
  // device.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  testing::internal::CaptureStderr();
  {
    pc::Machine m(QuietConfig(), pc::ClockMode::kReal);
    host::HostOptions options;  // real clock, not headless: the device
    host::AttachSoundAndMidi(m, options);
    m.Start();
    OplSine(m, 0, 4, 577);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    m.Stop();
    host::DetachSoundAndMidi(m);
  }
  // The environment belongs to the whole process, so later tests would get the disk driver too.
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  const std::string err = testing::internal::GetCapturedStderr();  // SDL announces its disk driver
  // Only messages with the program's own prefix count as failures here.
  EXPECT_EQ(err.find("seqdeck:"), std::string::npos) << err;
  const std::string bytes = ReadFile(raw);
  // At 4 bytes a stereo frame this asks for more than 2048 frames, so at least some of the mix was
  // really delivered.
  ASSERT_GT(bytes.size(), 4u * 2048);
  int peak = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Low byte first. The casts to unsigned char matter: a negative low byte would be
    // sign-extended and overwrite the high byte in the OR.
    const auto v = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    // Widened to int first, so that -32768 has a positive absolute value.
    peak = std::max(peak, std::abs(int{v}));
  }
  EXPECT_GT(peak, 1000);
}

// ---- a COM port on a host serial device ----

bool WaitReadable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  // A timeout gives 0 and an error -1, and both count as not readable. A hang-up can also return
  // 1, so callers must still check what read() returns.
  return ::poll(&p, 1, ms) == 1;
}

TEST(SerialLink, PseudoTerminalRoundTripAt38400) {
  // The test holds the master side and plays the device; the COM port opens the slave side by its
  // path. O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // Copied at once, because ptsname returns a buffer that a later call may overwrite.
  const std::string slave = ptsname(master);
  pc::MachineConfig config = QuietConfig();
  config.com[1].connect = "serial:" + slave;
  {
    pc::Machine m(config, pc::ClockMode::kSimulated);
    host::AttachSoundAndMidi(m, SimOptions(""));
    // The line is set up as the module expects it.
    const int probe = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    // Terminal settings belong to the terminal and not to a descriptor, so a second open of the
    // same path sees what the module has set.
    ASSERT_GE(probe, 0);
    termios tio{};
    ASSERT_EQ(tcgetattr(probe, &tio), 0);
    ::close(probe);
    EXPECT_EQ(cfgetospeed(&tio), B38400);
    EXPECT_EQ(cfgetispeed(&tio), B38400);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
    // In canonical mode bytes would wait for a line end, and echo would send the device's own
    // bytes back to it.
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);

    // Out: the program's transmit register to the device.
    const std::uint8_t out[] = {0x90, 0x3C, 0x7F, 0x0A, 0x0D, 0x11};
    for (const std::uint8_t b : out) m.ports().Out(0x2F8, b);
    std::vector<std::uint8_t> got;
    // A pseudo-terminal may deliver the bytes in several pieces, so reading goes on until the
    // count is reached or five seconds pass with nothing new.
    while (got.size() < sizeof out && WaitReadable(master, 5000)) {
      std::uint8_t buffer[16];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.insert(got.end(), buffer, buffer + n);
    }
    EXPECT_EQ(got, std::vector<std::uint8_t>(out, out + sizeof out));

    // In: the device's bytes to the receive buffer.
    const std::uint8_t in[] = {0xB0, 0x07, 0x64, 0x0D, 0x13};
    ASSERT_EQ(::write(master, in, sizeof in), static_cast<ssize_t>(sizeof in));
    std::vector<std::uint8_t> received;
    // The deadline uses host time: the simulated clock stands still in this loop and would never
    // reach it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (received.size() < sizeof in && std::chrono::steady_clock::now() < deadline) {
      // Bit 0 of the line status register says that a byte is waiting; reading the data port takes
      // it, so the status is asked again for each byte.
      if (m.ports().In(0x2FD) & 0x01) {
        received.push_back(m.ports().In(0x2F8));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the I/O thread is real
      }
    }
    EXPECT_EQ(received, std::vector<std::uint8_t>(in, in + sizeof in));
    host::DetachSoundAndMidi(m);
  }
  ::close(master);
}


TEST(SerialLink, DeviceThatVanishesIsOneMessageAndThePortRunsOnUnconnected) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  pc::MachineConfig config = QuietConfig();
  // The port opens the slave side when it is attached, while the master is still open; the device
  // disappears only after that.
  config.com[0].connect = std::string("serial:") + ptsname(master);
  TempDir dir;
  const std::string capture = dir.File("capture.tsv");
  testing::internal::CaptureStderr();
  {
    pc::Machine m(config, pc::ClockMode::kSimulated);
    host::AttachSoundAndMidi(m, SimOptions("", capture));
    ::close(master);  // the cable is pulled
    // The I/O thread notices on its own; writes meanwhile must not fail.
    for (int i = 0; i <= 200; ++i) {
      // The mask keeps each value in the data byte range, 0 to 127. With the pauses the loop gives
      // the I/O thread about 400 ms to notice.
      m.ports().Out(0x3F8, static_cast<std::uint8_t>(i & 0x7F));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Both transmitter-empty bits are set, so a program that waits for them before sending isn't
    // held up by the lost device.
    EXPECT_EQ(m.ports().In(0x3FD) & 0x60, 0x60);  // the UART itself carries on
    host::DetachSoundAndMidi(m);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  // One line for the whole loss, not one for each of the failed writes.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("com1: serial device"), std::string::npos) << err;
  EXPECT_NE(err.find("unconnected"), std::string::npos) << err;
  // The capture still has every byte the program sent.
  const std::string log = ReadFile(capture);
  // The loop runs from 0 to 200 inclusive, which makes 201 bytes and one log line for each.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 201) << log.substr(0, 200);
}

// ---- script input ----

namespace midi_in_test {

TEST(ScriptMidiIn, BytesArriveAtEveryVirtualMidiInput) {
  pc::Machine m(QuietConfig(), pc::ClockMode::kSimulated);
  host::AttachSoundAndMidi(m, SimOptions(""));
  ASSERT_TRUE(SendCommand(m, 0x330, 0x3F));
  // Two commands after one wait, with digits in both cases: the bytes of both are due at 10 ms and
  // must stay in order.
  auto loaded = host::Script::Parse("wait 10\nmidi-in 90 3c 7F\nmidi-in f8\n", "t.script");
  ASSERT_TRUE(loaded.script) << loaded.error;
  loaded.script->Start(m);
  m.Delay(9 * pc::kNsPerMs);
  // Bit 7 of the MPU-401 status is set while no byte is waiting. At 9 ms the script's wait has one
  // more millisecond to go.
  EXPECT_EQ(m.ports().In(0x331), 0x80);  // not yet
  // Moves the clock to 11 ms, past the moment when the script sends.
  m.Delay(2 * pc::kNsPerMs);
  std::vector<std::uint8_t> mpu, com1;
  while (!(m.ports().In(0x331) & 0x80)) mpu.push_back(m.ports().In(0x330));
  while (m.ports().In(0x3FD) & 0x01) com1.push_back(m.ports().In(0x3F8));
  const std::vector<std::uint8_t> expected{0x90, 0x3C, 0x7F, 0xF8};
  // Each input has its own copy: emptying the MPU-401 first takes nothing away from COM1.
  EXPECT_EQ(mpu, expected);
  EXPECT_EQ(com1, expected);
  host::DetachSoundAndMidi(m);
}

TEST(ScriptMidiIn, MalformedBytesAreALoadError) {
  // No byte at all, a digit that isn't hexadecimal, a value above FF, and a bad byte after a good
  // one.
  for (const char* line : {"midi-in", "midi-in 9G", "midi-in 100", "midi-in 90 x"}) {
    const auto loaded = host::Script::Parse(std::string("wait 1\n") + line + "\n", "bad.script");
    EXPECT_FALSE(loaded.script) << line;
    EXPECT_NE(loaded.error.find("bad.script:2"), std::string::npos) << line << ": " << loaded.error;
  }
}

}  // namespace midi_in_test

}  // namespace
