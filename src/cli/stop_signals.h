#pragma once

// SIGINT and SIGTERM during a run: the tool ends it on a whole row, prints
// the summary of what it wrote and exits with 128 + the signal.

#include <ostream>

namespace inhibition::cli {

// While an object lives, the first SIGINT or SIGTERM is noted instead of
// ending the program; a second one ends it as usual. A signal ignored when
// the object is made stays ignored. The handlers before it come back when it
// goes.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal noted, 0 while none.
  int Received() const;
};

// Says on `err` that the run was stopped by `signal`; returns the exit
// status for it, 128 + signal.
int ReportStopped(std::ostream& err, int signal);

}  // namespace inhibition::cli
