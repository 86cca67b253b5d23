#pragma once
// The application object: its title and the "terminate" flag the game raises to end.

class TApplication {
 public:
  // Asks the application to end; takes effect when control is back in its message loop.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Tests: lower the flag again.
  void ResetTerminated() { terminated_ = false; }

 private:
  bool terminated_ = false;
};

extern TApplication Application;
