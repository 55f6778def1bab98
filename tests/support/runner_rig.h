// A care runner on the in-memory line, its timer off and its clock the
// test's: the test ticks it and answers what it wrote. Port 4 is the line.
#pragma once

#include <QProcessEnvironment>
#include <memory>

#include "care/runner.h"
#include "tests/support/memory_line.h"

namespace k9t::testing {

struct RunnerRig {
  RunnerRig() {
    auto owned = std::make_unique<MemoryLine>();
    line = owned.get();
    line->setClock(&clock);
    runner = std::make_unique<care::Runner>(std::move(owned));
    runner->setTimerEnabled(false);
    runner->control().setEnvironment([] {
      QProcessEnvironment env;
      env.insert("K9T_PORT_4", "/dev/test-line");
      return env;
    }());
  }
  ManualClock clock;
  MemoryLine* line = nullptr;
  std::unique_ptr<care::Runner> runner;
};

}  // namespace k9t::testing
