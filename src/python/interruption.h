#pragma once

// Ctrl+C during a long call: the thread that made the call, while it waits
// for the workers without the GIL, takes the GIL now and then and lets Python
// run its signal handlers. When one raises (KeyboardInterrupt), the call
// ends its run and raises that exception.

#include <pybind11/pybind11.h>

namespace inhibition::python {

namespace py = pybind11;

class SignalWatch {
 public:
  // Called without the GIL, from the thread that made the call: whether a
  // signal handler has raised, now or before.
  bool Raised() {
    if (!raised_) {
      const py::gil_scoped_acquire gil;
      raised_ = PyErr_CheckSignals() != 0;
    }
    return raised_;
  }
  // With the GIL: raises the exception of the handler, if one raised.
  void RaiseIfRaised() const {
    if (raised_) throw py::error_already_set();
  }

 private:
  bool raised_ = false;
};

}  // namespace inhibition::python
