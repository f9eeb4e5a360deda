// The time, tempo and transpose sliders of the desktop: their callbacks and
// the display routines that the sequencer and the transport also call.
#pragma once

#include <cstdint>

namespace app {

// No time-slider or transpose drag in progress.
extern bool DoneFirstTime;
// Whether playback ran (and was not paused) when such a drag started.
extern bool WasPlaying;
// The Tune in force after each load or configuration change.
extern std::int16_t Orig_Tune;

// Song ticks per quarter note after loading.
constexpr std::int32_t kSongDivision = 96;

// Pot of the tempo slider for a BPM of 30..240, rounded so that the slider
// reads the same BPM back: ((BPM - 30) x 65535 + 209) div 210.
std::uint16_t TempoPot(std::int32_t bpm);
std::int16_t BPMOfPot(std::uint16_t pot);
// The timer period (PIT clocks per song tick) of a BPM.
std::uint32_t CalcOfBPM(std::int32_t bpm);
std::int16_t TuneOfPot(std::uint16_t pot);
// Pot of the transpose slider for a Tune of -24..24: the middle of the
// Pot range that reads as that Tune.
std::uint16_t TunePot(std::int32_t tune);

void UpdateTimeProp();
void UpdateTempo();
void UpdateTune();

// Shows t on the time slider's knob and makes it the start position.
void PrintTime(std::int32_t t);
// The time slider at the sequencer's position (CalcTime), and at ToTime
// while winding. Postponed, with a timed retry, while Freeze is set.
void PrintTimeProp();
void PrintTimePropNP();
void ShowTempo();
void PrintTempo();
void PrintTune();
// The transpose slider at Tune: the live displays' ShowTranspose where it
// is installed, else the slider and its readout drawn here.
void ShowTune();

// The sequencer's requests, from interrupt context: they only queue the
// drawing.
void QueuePrintTimeProp();
void QueueShowTempo();

void ResetSliderState();

}  // namespace app
