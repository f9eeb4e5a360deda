/*
 * Runs a button through press, hold and release. ButtonPress saves the flags in SavedFlags and
 * shows the button pressed, ButtonHold follows the pointer on and off it, and ButtonRelease
 * restores the saved flags and settles the final state, so a press has to come first. Ordinary
 * buttons queue their action on a release inside, while repeating ones run it from a chain of
 * timed queue messages controlled by RepeatActive, RepeatProc and RepeatGen.
 */
#include "gui/gadget_button.h"

#include <cstdint>

#include "gui/gadget_draw.h"
#include "gui/gadget_input.h"

namespace gui {
namespace {

// A group has at most this many members: bit 31 of MutualExclude is never
// looked at.
constexpr int kGroupMembers = 31;

bool Repeats(const GadgetType& g) { return (g.Flags & GAD_REPEAT) != 0; }

// Repeat jobs carry RepeatGen in their ID; a job of an older generation, or
// one that finds the repeat paused, ends its chain.
void QueueRepeat(MsgRoutine job, std::int32_t slice) {
  MsgPtrType msg = PutGFXMsg(slice, job);
  msg->ID = RepeatGen;
}

bool RepeatLive(const Msgtype& msg) { return RepeatActive && msg.ID == RepeatGen && RepeatProc; }

// The next job is queued only after the action has run, so a chain has one job waiting at a time.
void RepeatNext(MsgPtrType msg) {
  if (!RepeatLive(*msg)) return;
  RepeatProc();
  QueueRepeat(&RepeatNext, kRepeatTicks);
}

void RepeatFirst(MsgPtrType msg) {
  if (!RepeatLive(*msg)) return;
  RepeatProc();
  QueueRepeat(&RepeatNext, kRepeatDelayTicks);
}

void StartRepeat(const GadgetType& g, MsgRoutine job, std::int32_t slice) {
  RepeatActive = true;
  RepeatProc = g.UserData;
  // Must come before QueueRepeat: a job still waiting with generation 4 no longer matches 5 and
  // ends, while the new job is stamped 5.
  ++RepeatGen;
  QueueRepeat(job, slice);
}

template <class F>
void ForEachMember(const Msgtype& msg, std::uint32_t members, F&& f) {
  // Bit k belongs to the k-th gadget of the chain, counted from 0, so members = 5 visits the first
  // and the third.
  int k = 0;
  for (GadgetType* m = GroupChain(msg); m && k < kGroupMembers; m = m->NextGadget, ++k) {
    if (members & (1u << k)) f(*m);
  }
}

void RedrawInWindow(const Msgtype& msg, GadgetType& g) {
  const GadgetPosType origin = GadgetOrigin(msg.ActualWin);
  PrintGadget(origin.x, origin.y, &g, msg.ActualWin);
}

void ReleaseThreeState(const Msgtype& msg, GadgetType& g) {
  RestoreFlags(g, SavedFlags);
  auto* info = static_cast<ThreeStateInfoType*>(g.GadgetInfo);
  if (info && PointerInside(msg)) {
    if (g.MutualExclude == 0) {
      // Without a group the button just flips between 0 and 1.
      info->Status = info->Status == 1 ? 0 : 1;
    } else {
      // In a group, Status 0 means chosen and 1 not chosen.
      info->Status = 0;
      // Only the members still shown chosen change, so only they are drawn.
      ForEachMember(msg, g.MutualExclude, [&](GadgetType& m) {
        auto* mi = static_cast<ThreeStateInfoType*>(m.GadgetInfo);
        if (&m == &g || !(m.Flags & GAD_THREESTATE) || !mi || mi->Status != 0) return;
        mi->Status = 1;
        RedrawInWindow(msg, m);
      });
    }
    if (!Repeats(g)) QueueAction(g, &g);
  }
  RedrawMsgGadget(msg);
}

void ReleaseToggle(const Msgtype& msg, GadgetType& g) {
  if (!PointerInside(msg)) {
    RestoreFlags(g, SavedFlags);
    RedrawMsgGadget(msg);
    return;
  }
  if (g.MutualExclude != 0) {
    // Selects rather than flips, so clicking the chosen member of a group leaves it chosen.
    RestoreFlags(g, SavedFlags | GAD_SELECT);
    RedrawMsgGadget(msg);
    ForEachMember(msg, g.MutualExclude, [&](GadgetType& m) {
      if (&m == &g || !(m.Flags & GAD_SELECT)) return;
      m.Flags &= static_cast<std::uint16_t>(~GAD_SELECT);
      RedrawInWindow(msg, m);
    });
  } else {
    RestoreFlags(g, SavedFlags ^ GAD_SELECT);
    RedrawMsgGadget(msg);
  }
  if (!Repeats(g)) QueueAction(g, &g);
}

}  // namespace

void ButtonPress(MsgPtrType msg) {
  GadgetType& g = *msg->ActualGad;
  SavedFlags = g.Flags;
  // Flips instead of setting, so a toggle that is already on looks released while it is pressed.
  g.Flags ^= GAD_SELECT;
  RedrawMsgGadget(*msg);
  if (Repeats(g)) StartRepeat(g, &RepeatFirst, 0);
}

void ButtonHold(MsgPtrType msg) {
  GadgetType& g = *msg->ActualGad;
  const bool inside = PointerInside(*msg);
  const std::uint16_t wanted = inside ? static_cast<std::uint16_t>(SavedFlags ^ GAD_SELECT) : SavedFlags;
  // GAD_INACTIVE comes from the live flags, not the saved ones, so a change made to it during the
  // hold survives.
  const std::uint16_t kept = static_cast<std::uint16_t>((wanted & ~GAD_INACTIVE) | (g.Flags & GAD_INACTIVE));
  // Nothing is redrawn or restarted while the flags already fit the pointer's position.
  if (kept == g.Flags) return;
  g.Flags = kept;
  RedrawMsgGadget(*msg);
  if (!Repeats(g)) return;
  if (inside) {
    // Coming back onto the button waits kRepeatTicks before the next action; only the press itself
    // starts with RepeatFirst.
    StartRepeat(g, &RepeatNext, kRepeatTicks);
  } else {
    RepeatActive = false;
  }
}

void ButtonRelease(MsgPtrType msg) {
  GadgetType& g = *msg->ActualGad;
  // Cleared for every kind of button, so a repeat job still waiting in the queue finds the repeat
  // paused and ends.
  RepeatActive = false;
  if (g.Flags & GAD_THREESTATE) {
    ReleaseThreeState(*msg, g);
  } else if (g.Flags & GAD_TOGGLE) {
    ReleaseToggle(*msg, g);
  } else {
    RestoreFlags(g, SavedFlags);
    RedrawMsgGadget(*msg);
    if (PointerInside(*msg) && !Repeats(g)) QueueAction(g, &g);
  }
}

}  // namespace gui
