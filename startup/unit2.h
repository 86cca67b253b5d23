#pragma once
// The setup dialog: the program's main window. The user chooses the display adapter, the
// full-screen display mode, the depth-buffer format and the texture size; the dialog checks
// with Direct3D that the choice can work and starts the game, which runs inside its start
// button. Three more buttons open the level editor, the manual and the maker's web page.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/forms/forms.h"

// The capabilities of the HAL device of the selected adapter, fetched when needed.
extern D3DCAPS8 AdapterCaps;
// The format of depth item i is DepthFormats[i].
extern std::vector<int32_t> DepthFormats;

class TForm2 : public TForm {
 public:
  // Makes the window and its controls (client area 318 x 370), then runs FormCreate.
  TForm2();
  ~TForm2() override;

  std::unique_ptr<TComboBox> combo;        // the display modes
  std::unique_ptr<TComboBox> depthbuffer;  // the depth-buffer formats
  std::unique_ptr<TComboBox> Adapter;      // the display adapters
  std::unique_ptr<TComboBox> texturesize;  // the texture sizes
  std::unique_ptr<TButton> BitBtn1;        // "Create Levels"
  std::unique_ptr<TButton> BitBtn2;        // "Read the Manual"
  std::unique_ptr<TButton> button1;        // "Start the Game", the default button
  std::unique_ptr<TButton> button3;        // the maker's web page

  IDirect3D8* d3d = nullptr;          // only during an operation that asks Direct3D
  int32_t depthFormat = 0;            // the chosen depth-stencil D3DFORMAT
  std::vector<D3DDISPLAYMODE> modes;  // item i of combo is modes[i]

  void FormCreate();
  void FormActivate();
  void FormDestroy();
  void comboChange();
  void depthbufferChange();
  void AdapterChange();
  void Button1Click();
  void BitBtn1Click();
  void BitBtn2Click();
  void Button3Click();

  void FillModeList(UINT adapter);
  void FillDepthList();
  void AddDepthFormat(int32_t format, const std::string& label);
  void AddDepthFormatUnchecked(int32_t format, const std::string& label);
  void ValidateMode();

 private:
  // Makes d3d; false when Direct3D cannot be made (the lists then stay as they are).
  bool MakeD3D();
  void ReleaseD3D();
};

extern TForm2* Form2;

// Selects the first item of list that begins with text, ignoring letter case, without raising
// its change event; nothing changes when there is none.
void SelectComboText(TComboBox& list, const std::string& text);
// The display-mode line of the mode list: "1024x768 (32 bit colors)".
std::string ModeLine(const D3DDISPLAYMODE& mode);
// The maker's page, opened by the dialog's web button: the local page that the data
// generator writes into the program folder.
extern const char* const MakerHomePage;
// Tests: runs in place of the game (Form1->InitializeDx) when Start is pressed; empty runs the
// game again.
void SetStartGameHook(std::function<void()> hook);
