// The exit confirmation ("ExitTovrik"): whether Exit or Shutdown asks
// before stopping the server, the dialog's texts, and what each answer does
// with the exit-pending state.
//
// Pure functions; any thread.
#pragma once

#include <string>

namespace tovrik {

inline constexpr char kExitDialogGroup[] = "Stop Server";
inline constexpr char kExitDialogWaitLabel[] = "&Wait until current users log out";

// What keeps the dialog away: the switch u (exit without asking), starting
// hidden (the switch h or Invisible) and auto-start.
struct ExitAskingFlags {
  bool exit_without_asking = false;
  bool start_hidden = false;
  bool auto_start_active = false;
};

// Asks only while the server has sessions and no flag says otherwise.
bool ExitDialogApplies(const ExitAskingFlags& flags, int sessions);

// Text 4010 for one session, 4009 for more, filled with the number.
std::string ExitDialogText(int sessions);

enum class ExitChoice {
  kStay,          // Cancel: the server runs on
  kWaitForUsers,  // OK with the box checked: exit when the last session ends
  kExitNow,       // OK with the box clear: the orderly exit
};

struct ExitDecision {
  ExitChoice choice = ExitChoice::kStay;
  int log_text = 0;           // 0 (nothing to log), 2043 or 2044, logged as a system message
  bool exit_pending = false;  // the state afterwards
};

// `ok` false is Cancel; `wait` is the check box; `pending` whether exit is
// pending already. Cancel clears a pending exit (2044); OK with the box
// sets it (2043) unless it was set.
ExitDecision DecideExitAnswer(bool ok, bool wait, bool pending);

}  // namespace tovrik
