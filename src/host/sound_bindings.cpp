// Audio output, WAV recording, MIDI port connections and the MIDI capture.
//
// What each virtual port is plugged into comes from the machine
// configuration; every connection that cannot be made (no ALSA sequencer, a
// port that does not exist, a missing soundfont, a serial device that does
// not open) costs one message and leaves that port unconnected.
//
// The mix is rendered in PC time: every synthesizer event renders up to its
// own instant first, and a scheduler event renders the rest as PC time goes
// on. Under the simulated clock that makes --wav output identical from run
// to run and as fast as the machine runs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/audio_engine.h"
#include "host/audio_opl3.h"
#include "host/audio_sdl.h"
#include "host/capture_midi.h"
#include "host/fluid_module.h"
#include "host/host_session.h"
#include "host/rtmidi_ports.h"
#include "host/script.h"
#include "host/serial_device.h"
#include "host/wav_writer.h"
#include "pc/mpu401.h"
#include "pc/opl3.h"
#include "pc/uart8250.h"

namespace host {
namespace {

constexpr pc::PcTime kRealTimeRenderPeriod = 5 * pc::kNsPerMs;
constexpr pc::PcTime kSimulatedRenderPeriod = 20 * pc::kNsPerMs;

class SoundSession : public pc::Device {
 public:
  SoundSession(pc::Machine& machine, const HostOptions& options) : machine_(machine), options_(options) {}
  // Without a Detach the machine is being taken apart around us: stop the
  // threads that feed it and close the files, touching no device.
  ~SoundSession() override {
    midi_inputs_.clear();
    for (auto& link : serial_links_) link->Close();
    device_.reset();
    if (wav_) wav_->Close();
    if (capture_) capture_->Close();
  }

  void Attach();
  void Detach();

 private:
  void OpenOutputs();
  void ConnectCards();
  void ConnectOut(pc::MidiPort& port, const std::string& connection, const std::string& owner);
  void ConnectIn(pc::MidiPort& port, const std::string& connection, const std::string& owner);
  void ConnectSerial(pc::MidiPort& port, const std::string& device, const std::string& owner);
  FluidModule* Fluid(const std::string& owner);
  void Problem(const std::string& owner, const std::string& error);
  void ReportAlsaProblems();
  void ScheduleRender(pc::PcTime when);

  pc::Machine& machine_;
  HostOptions options_;
  bool attached_ = false;
  AudioEngine engine_;
  std::unique_ptr<WavWriter> wav_;
  std::unique_ptr<SdlAudioOutput> device_;
  std::shared_ptr<OplSynth> opl_;
  std::unique_ptr<FluidModule> fluid_;
  bool fluid_failed_ = false;
  std::unique_ptr<MidiCapture> capture_;
  std::vector<std::unique_ptr<RtMidiInLink>> midi_inputs_;
  std::vector<std::shared_ptr<SerialLink>> serial_links_;
  std::vector<pc::MidiPort*> ports_;
  std::string alsa_error_;
  std::vector<std::string> alsa_owners_;
  pc::Scheduler::EventId render_event_ = 0;
  bool rendering_ = false;
};

void SoundSession::Problem(const std::string& owner, const std::string& error) {
  if (error.rfind("no ALSA sequencer", 0) == 0) {
    // Said once for all ports, after every connection has been tried.
    if (alsa_error_.empty()) alsa_error_ = error;
    if (std::find(alsa_owners_.begin(), alsa_owners_.end(), owner) == alsa_owners_.end()) alsa_owners_.push_back(owner);
    return;
  }
  std::fprintf(stderr, "seqdeck: %s: %s; it runs unconnected\n", owner.c_str(), error.c_str());
}

void SoundSession::ReportAlsaProblems() {
  if (alsa_owners_.empty()) return;
  std::string owners;
  for (const auto& owner : alsa_owners_) owners += (owners.empty() ? "" : ", ") + owner;
  std::fprintf(stderr, "seqdeck: %s; %s run%s unconnected\n", alsa_error_.c_str(), owners.c_str(),
               alsa_owners_.size() == 1 ? "s" : "");
}

FluidModule* SoundSession::Fluid(const std::string& owner) {
  if (fluid_ || fluid_failed_) return fluid_.get();
  std::string error;
  fluid_ = FluidModule::Create(ResolveSoundfont(machine_.config().soundfont), machine_.config().fluidsynth_gain, engine_,
                               error);
  if (!fluid_) {
    fluid_failed_ = true;
    Problem(owner, "built-in synthesizer: " + error);
    return nullptr;
  }
  engine_.AddSource(fluid_.get());
  return fluid_.get();
}

void SoundSession::OpenOutputs() {
  if (!options_.wav_file.empty()) {
    wav_ = std::make_unique<WavWriter>();
    if (const std::string error = wav_->Open(options_.wav_file, engine_.rate()); !error.empty()) {
      std::fprintf(stderr, "seqdeck: --wav=%s: %s; no recording is made\n", options_.wav_file.c_str(), error.c_str());
      wav_.reset();
    } else {
      engine_.AddOutput(wav_.get());
    }
  }
  // Simulated time does not run at the pace of a sound card: then only the
  // WAV file hears it.
  const bool want_device = !options_.headless && !machine_.Simulated() &&
                           machine_.config().audio_device != "none";
  if (want_device) {
    std::string error;
    device_ = SdlAudioOutput::Open(machine_.config().audio_device, engine_.rate(), error);
    if (device_) {
      engine_.AddOutput(device_.get());
    } else {
      std::fprintf(stderr, "seqdeck: no audio device (%s); running without sound\n", error.c_str());
    }
  }
}

void SoundSession::ConnectOut(pc::MidiPort& port, const std::string& connection, const std::string& owner) {
  if (connection == "none" || connection.empty()) return;
  if (connection == "auto") {
    // The built-in synthesizer when a soundfont is installed, else nothing,
    // and silently: nobody asked for it by name.
    if (!engine_.HasOutputs() || ResolveSoundfont(machine_.config().soundfont).empty()) return;
    if (FluidModule* fluid = Fluid(owner)) port.Connect(fluid->NewPortSink());
    return;
  }
  if (connection == "fluidsynth") {
    if (!engine_.HasOutputs()) return;  // nothing would hear it
    if (FluidModule* fluid = Fluid(owner)) port.Connect(fluid->NewPortSink());
    return;
  }
  if (connection.rfind("rtmidi:", 0) == 0) {
    std::string error;
    auto link = RtMidiOutLink::Open(connection.substr(7), owner, error);
    if (link) {
      port.Connect(std::move(link));
    } else {
      Problem(owner + " (" + connection + ")", error);
    }
  }
}

void SoundSession::ConnectIn(pc::MidiPort& port, const std::string& connection, const std::string& owner) {
  if (connection.rfind("rtmidi:", 0) != 0) return;
  std::string error;
  auto link = RtMidiInLink::Open(connection.substr(7), owner, machine_, port, error);
  if (link) {
    midi_inputs_.push_back(std::move(link));
  } else {
    Problem(owner + " (" + connection + ")", error);
  }
}

void SoundSession::ConnectSerial(pc::MidiPort& port, const std::string& device, const std::string& owner) {
  std::string error;
  auto link = SerialLink::Open(device, owner, machine_, port, error);
  if (!link) {
    Problem(owner, error);
    return;
  }
  port.Connect(link);
  serial_links_.push_back(std::move(link));
}

void SoundSession::ConnectCards() {
  const pc::MachineConfig& config = machine_.config();
  auto card = [&](pc::Mpu401* device, const pc::MidiCardConfig& card_config) {
    if (!device) return;
    ports_.push_back(&device->midi());
    ConnectOut(device->midi(), card_config.out, device->midi().name() + " MIDI OUT");
    ConnectIn(device->midi(), card_config.in, device->midi().name() + " MIDI IN");
  };
  card(machine_.FindDevice<pc::Mpu401>(), config.mpu401);
  card(machine_.FindDevice<pc::Wavecard>(), config.wavecard);
  if (auto* coms = machine_.FindDevice<pc::ComPorts>()) {
    for (int i = 0; i < 4; ++i) {
      pc::Uart8250* uart = coms->Port(i);
      if (!uart) continue;
      ports_.push_back(&uart->midi());
      const std::string& connection = config.com[i].connect;
      const std::string owner = uart->midi().name();
      if (connection.rfind("serial:", 0) == 0) {
        ConnectSerial(uart->midi(), connection.substr(7), owner);
      } else {
        ConnectOut(uart->midi(), connection, owner);
        ConnectIn(uart->midi(), connection, owner);
      }
    }
  }
}

void SoundSession::ScheduleRender(pc::PcTime when) {
  render_event_ = machine_.scheduler().Schedule(when, [this, when] {
    if (!rendering_) return;
    engine_.RenderTo(machine_.Now());
    const pc::PcTime period = machine_.Simulated() ? kSimulatedRenderPeriod : kRealTimeRenderPeriod;
    pc::PcTime next = when + period;
    if (next <= machine_.Now()) next = machine_.Now() + period;  // fell behind: no burst of catch-ups
    ScheduleRender(next);
  });
}

void SoundSession::Attach() {
  attached_ = true;
  OpenOutputs();
  if (engine_.HasOutputs()) {
    if (auto* chip = machine_.FindDevice<pc::Opl3>()) {
      opl_ = std::make_shared<OplSynth>(engine_);
      engine_.AddSource(opl_.get());
      pc::InterruptsOff off(machine_.cpu());
      chip->SetSink(opl_);
    }
  }
  pc::InterruptsOff off(machine_.cpu());
  ConnectCards();
  ReportAlsaProblems();
  if (!options_.capture_midi_file.empty()) {
    capture_ = std::make_unique<MidiCapture>();
    if (const std::string error = capture_->Open(options_.capture_midi_file); !error.empty()) {
      std::fprintf(stderr, "seqdeck: --capture-midi=%s: %s; no capture is made\n", options_.capture_midi_file.c_str(),
                   error.c_str());
      capture_.reset();
    } else {
      for (pc::MidiPort* port : ports_) port->Connect(capture_->NewPortSink(port->name()));
    }
  }
  if (engine_.HasOutputs()) {
    rendering_ = true;
    ScheduleRender(machine_.Now() + (machine_.Simulated() ? kSimulatedRenderPeriod : kRealTimeRenderPeriod));
  }
}

void SoundSession::Detach() {
  if (!attached_) return;
  attached_ = false;
  // Input first: nothing may feed the machine while it is taken apart.
  midi_inputs_.clear();
  for (auto& link : serial_links_) link->Close();
  {
    pc::InterruptsOff off(machine_.cpu());
    rendering_ = false;
    machine_.scheduler().Cancel(render_event_);
    engine_.RenderTo(machine_.Now());
    for (pc::MidiPort* port : ports_) port->DisconnectAll();
    if (auto* chip = machine_.FindDevice<pc::Opl3>()) chip->SetSink(nullptr);
  }
  device_.reset();
  if (wav_) wav_->Close();
  if (capture_) capture_->Close();
  serial_links_.clear();
}

// Script command "midi-in HEX HEX ...": the bytes arrive at once at the MIDI
// IN of every virtual port (MPU-401 cards and COM ports), so the script works
// whichever driver is in use; a card in intelligent mode does not take them.
std::string CheckMidiIn(const ScriptArgs& args) {
  if (args.empty()) return "midi-in needs at least one byte (HEX HEX ...)";
  for (const std::string& word : args) {
    if (word.empty() || word.size() > 2 ||
        word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      return "midi-in expects bytes as one or two hex digits, not '" + word + "'";
    }
  }
  return {};
}

pc::PcTime RunMidiIn(pc::Machine& machine, const ScriptArgs& args) {
  const std::vector<pc::MidiPort*> ports = pc::MidiPorts(machine);
  for (const std::string& word : args) {
    const auto byte = static_cast<std::uint8_t>(std::stoul(word, nullptr, 16));
    for (pc::MidiPort* port : ports) port->receiver().ReceiveMidi(byte);
  }
  machine.NotifyInput();
  return 0;
}

const ScriptCommandRegistrar kMidiIn{"midi-in", &CheckMidiIn, &RunMidiIn};

}  // namespace

void AttachSoundAndMidi(pc::Machine& machine, const HostOptions& options) {
  if (machine.FindDevice<SoundSession>()) return;
  machine.AddDevice(std::make_unique<SoundSession>(machine, options)).Attach();
}

void DetachSoundAndMidi(pc::Machine& machine) {
  if (auto* session = machine.FindDevice<SoundSession>()) session->Detach();
}

}  // namespace host
