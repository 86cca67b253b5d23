#pragma once
// The input object and the fixed-rate timer that a level loop runs on, attached to a game form
// for a test and detached again with no key left held for the next test.
#include <gtest/gtest.h>

#include <memory>

#include "engine/dinput.h"
#include "engine/dtimer.h"
#include "platform/dinput8/testdevices.h"
#include "world/unit1.h"

struct tloopdevices {
  std::unique_ptr<tdinput> Input;
  std::unique_ptr<tdtimer> Timer;

  // Call under ASSERT_NO_FATAL_FAILURE: a fatal failure here leaves the form without input.
  void Attach(TForm1& form) {
    Input = std::make_unique<tdinput>();
    ASSERT_TRUE(Input->Init(nullptr, nullptr));
    SimulateFocus(false);  // keys left down by an earlier test are let go
    SimulateFocus(true);
    Input->UpdateKeyboard();
    Timer = std::make_unique<tdtimer>();
    form.Input = Input.get();
    form.Timer = Timer.get();
  }
  void Detach(TForm1& form) {
    SimulateFocus(false);
    SimulateFocus(true);
    if (Input) Input->UpdateKeyboard();
    form.Input = nullptr;
    form.Timer = nullptr;
    if (Input) Input->Release();
    Input.reset();
    Timer.reset();
  }
};
