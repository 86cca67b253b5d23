#pragma once
// The application object: its title, the "terminate" flag the game raises to end, the main
// window and its message loop (the loop lives with the forms, platform/forms).
#include <exception>
#include <functional>
#include <string>

class TForm;

class TApplication {
 public:
  // Asks the application to end; takes effect when control is back in its message loop.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Tests: lower the flag again.
  void ResetTerminated() { terminated_ = false; }

  // The caption of the application's own boxes.
  std::string Title;
  // The first form created becomes the main window; its closing ends Run.
  TForm* MainForm = nullptr;
  // Shows the main window and handles its events until it is closed or Terminate is asked.
  // With no X display it shows nothing, says so on standard error and returns.
  void Run();
  // Runs in the message loop whenever it has handled the events that were waiting and drawn
  // the windows, from the main window's first drawing on: for work that can wait until the
  // user sees the window. It runs again after later events, so it should return soon.
  std::function<void()> OnIdle;
  // Handles the window events that are pending, once, and returns.
  void ProcessMessages();
  // The standard box for an error that escaped an event handler: its text, the title as
  // caption, one OK button.
  void ShowException(const std::exception& e);

 private:
  bool terminated_ = false;
};

extern TApplication Application;
