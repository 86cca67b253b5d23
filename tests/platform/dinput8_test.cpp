/*
 * Checks the DirectInput 8 layer from the caller's side: simulated key, focus and virtual pad
 * events go in at one end, and the tests read them back through the device interfaces. Tests of
 * plain conversions stand alone, while the others get a fresh DirectInput object from a fixture,
 * and the pad tests use a derived fixture that also attaches a pad and opens it. Devices are set
 * up in a fixed order: data format, cooperative level, any properties, then Acquire, and only then
 * do reads succeed. Simulated focus, held keys and the pump hook are shared by the whole process,
 * so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/dinput8/dinput.h"
#include "platform/dinput8/testdevices.h"

namespace {

// SDL scancodes (USB usage numbers).
constexpr int kUsbA = 4, kUsbQ = 20, kUsbZ = 29, kUsb1 = 30, kUsb0 = 39, kUsbReturn = 40,
              kUsbEscape = 41, kUsbUp = 82, kUsbKpEnter = 88, kUsbIsoBackslash = 100, kUsbF16 = 107,
              kUsbRightCtrl = 228, kUsbRightAlt = 230;

// Zero is the answer for "no key": F16 has no DirectInput code, and scancodes that are zero,
// negative or far past the table must give 0 as well.
TEST(DirectInputKeys, ScancodesMapToTheKeyAtTheSamePosition) {
  const std::pair<int, int> cases[] = {{kUsbA, DIK_A},
                                       {kUsbQ, DIK_Q},
                                       {kUsbZ, DIK_Z},
                                       {kUsb1, DIK_1},
                                       {kUsb0, DIK_0},
                                       {kUsbReturn, DIK_RETURN},
                                       {kUsbEscape, DIK_ESCAPE},
                                       {kUsbUp, DIK_UP},
                                       {kUsbKpEnter, DIK_NUMPADENTER},
                                       {kUsbIsoBackslash, DIK_OEM_102},
                                       {kUsbRightCtrl, DIK_RCONTROL},
                                       {kUsbRightAlt, DIK_RMENU},
                                       {kUsbF16, 0},
                                       {0, 0},
                                       {-5, 0},
                                       {100000, 0}};
  for (auto [sc, dik] : cases) EXPECT_EQ(DIKFromScancode(sc), dik) << sc;
}

TEST(DirectInputKeys, NoTwoKeysShareACodeButTheKnownAliases) {
  // The ISO key beside Enter, the media mute key and the browser key share a code with the
  // backslash, mute and web-home keys; every other key has its own.
  std::vector<int> seen(256, 0);
  int shared = 0;
  for (int sc = 0; sc < 512; ++sc) {
    int dik = DIKFromScancode(sc);
    // The post-increment reads 0 the first time a code turns up, so only later arrivals count and
    // each aliased pair adds one. Scancodes without a code are skipped, or their common 0 would
    // count as sharing.
    if (dik && seen[dik]++) ++shared;
  }
  EXPECT_EQ(shared, 3);
}

// Holds a DirectInput object and its keyboard for one test.
class DirectInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    void* p = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &p, nullptr),
              DI_OK);
    di = static_cast<IDirectInput8*>(p);
    SimulateFocus(false);  // nothing left down from another test
    SimulateFocus(true);
  }
  void TearDown() override {
    // A test's hook may capture its locals by reference, and those are gone by now, so the hook
    // must not stay installed for a later read to call.
    SetInputPumpHook({});
    // di is still null when the creation in SetUp failed, since TearDown runs even then.
    if (di) di->Release();
  }
  // Returns the keyboard ready but not acquired, so that a test can check reads before Acquire.
  // The caller owns it and must release it.
  IDirectInputDevice8* Keyboard(bool buffered = false) {
    IDirectInputDevice8* kb = nullptr;
    EXPECT_EQ(di->CreateDevice(GUID_SysKeyboard, &kb, nullptr), DI_OK);
    EXPECT_EQ(kb->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    EXPECT_EQ(kb->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    if (buffered) {
      // Room for two events only, so that a third overflows. It has to be set here because the
      // size can't change once the device is acquired.
      DIPROPDWORD prop{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 2};
      EXPECT_EQ(kb->SetProperty(DIPROP_BUFFERSIZE, &prop.diph), DI_OK);
    }
    return kb;
  }
  IDirectInput8* di = nullptr;
};

TEST_F(DirectInputTest, CreateChecksVersionAndInterface) {
  // Starts as a non-null value to prove that a failed creation clears the caller's pointer.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_TRUE(FAILED(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &p, nullptr)));
  EXPECT_EQ(p, nullptr);
  EXPECT_TRUE(FAILED(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, GUID_SysMouse, &p, nullptr)));
  IDirectInputDevice8* dev = nullptr;
  // GUID_XAxis names a kind of axis, not a device, so there is nothing to create.
  EXPECT_EQ(di->CreateDevice(GUID_XAxis, &dev, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(dev, nullptr);
}

TEST_F(DirectInputTest, KeyboardStateFollowsKeyEvents) {
  IDirectInputDevice8* kb = Keyboard();
  uint8_t state[256];
  EXPECT_EQ(kb->GetDeviceState(256, state), DIERR_NOTACQUIRED);
  EXPECT_EQ(kb->Acquire(), DI_OK);
  EXPECT_EQ(kb->Acquire(), S_FALSE);
  // The size must match the data format's 256 bytes; one byte less is refused.
  EXPECT_EQ(kb->GetDeviceState(255, state), DIERR_INVALIDPARAM);
  SimulateKey(kUsbA, true);
  SimulateKey(kUsbUp, true);
  ASSERT_EQ(kb->GetDeviceState(256, state), DI_OK);
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(state[code], (code == DIK_A || code == DIK_UP) ? 0x80 : 0) << code;
  SimulateKey(kUsbA, false);
  // A repeat without a fresh press doesn't put a released key down again.
  SimulateKey(kUsbA, true, /*repeat=*/true);
  ASSERT_EQ(kb->GetDeviceState(256, state), DI_OK);
  EXPECT_EQ(state[DIK_A], 0);
  EXPECT_EQ(state[DIK_UP], 0x80);
  // Losing focus releases every key; keys pressed after the focus is back count again.
  SimulateFocus(false);
  // The keyboard stays acquired while the focus is away: the read succeeds and shows all keys up,
  // with no new Acquire needed afterwards.
  ASSERT_EQ(kb->GetDeviceState(256, state), DI_OK);
  EXPECT_EQ(state[DIK_UP], 0);
  SimulateFocus(true);
  SimulateKey(kUsbEscape, true);
  ASSERT_EQ(kb->GetDeviceState(256, state), DI_OK);
  EXPECT_EQ(state[DIK_UP], 0);
  EXPECT_EQ(state[DIK_ESCAPE], 0x80);
  SimulateKey(kUsbEscape, false);
  // A failed read leaves the buffer as it was.
  EXPECT_EQ(kb->Unacquire(), DI_OK);
  state[5] = 0x55;
  EXPECT_EQ(kb->GetDeviceState(256, state), DIERR_NOTACQUIRED);
  EXPECT_EQ(state[5], 0x55);
  kb->Release();
}

TEST_F(DirectInputTest, EveryReadPumpsTheEvents) {
  IDirectInputDevice8* kb = Keyboard();
  kb->Acquire();
  int pumps = 0;
  // Installed after Acquire, so only the reads count. The first read makes pumps 1 and sees
  // nothing; the second makes it 2, and the Q pressed inside that pump must already be in the
  // state it returns.
  SetInputPumpHook([&] {
    if (++pumps == 2) SimulateKey(kUsbQ, true);
  });
  uint8_t state[256];
  kb->GetDeviceState(256, state);
  EXPECT_EQ(state[DIK_Q], 0);
  kb->GetDeviceState(256, state);
  EXPECT_EQ(state[DIK_Q], 0x80);  // pushed during this read's pump
  SimulateKey(kUsbQ, false);
  kb->Release();
}

TEST_F(DirectInputTest, BufferedKeyboardKeepsEventsInOrder) {
  IDirectInputDevice8* kb = Keyboard(/*buffered=*/true);
  DIDEVICEOBJECTDATA data[4];
  DWORD n = 4;
  EXPECT_EQ(kb->GetDeviceData(sizeof data[0], data, &n, 0), DIERR_NOTACQUIRED);
  kb->Acquire();
  SimulateKey(kUsbA, true);
  SimulateKey(kUsbA, false);
  SimulateKey(kUsbZ, true);  // one more than the buffer holds
  // n goes in as the room in data and comes back as the number of events, so it is set again
  // before each call.
  n = 4;
  // A down and A up fill the two places and Z down is dropped, so the oldest events survive. The
  // overflow is reported once: the next read finds an empty buffer and returns DI_OK.
  EXPECT_EQ(kb->GetDeviceData(sizeof data[0], data, &n, 0), DI_BUFFEROVERFLOW);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(data[0].dwOfs, DWORD(DIK_A));
  EXPECT_EQ(data[0].dwData, 0x80u);
  EXPECT_EQ(data[1].dwOfs, DWORD(DIK_A));
  EXPECT_EQ(data[1].dwData, 0u);
  EXPECT_LT(data[0].dwSequence, data[1].dwSequence);
  n = 4;
  EXPECT_EQ(kb->GetDeviceData(sizeof data[0], data, &n, 0), DI_OK);
  EXPECT_EQ(n, 0u);
  SimulateKey(kUsbZ, false);
  // The buffer size is set before acquiring only.
  DIPROPDWORD prop{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 8};
  EXPECT_TRUE(FAILED(kb->SetProperty(DIPROP_BUFFERSIZE, &prop.diph)));
  kb->Release();
}

TEST_F(DirectInputTest, MouseIsMadeAndNeverMoves) {
  IDirectInputDevice8* mouse = nullptr;
  ASSERT_EQ(di->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
  EXPECT_EQ(mouse->SetDataFormat(&c_dfDIKeyboard), DIERR_INVALIDPARAM);
  EXPECT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
  EXPECT_EQ(mouse->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
  // The two access flags exclude each other, so asking for both is refused.
  EXPECT_EQ(mouse->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE),
            DIERR_INVALIDPARAM);
  EXPECT_EQ(mouse->Acquire(), DI_OK);
  DIMOUSESTATE ms;
  EXPECT_EQ(mouse->GetDeviceState(sizeof ms, &ms), DI_OK);
  EXPECT_EQ(ms.lX, 0);
  mouse->Release();
}

// Finds the one attached pad by enumeration and opens it for reading.
struct Found {
  int count = 0;
  DIDEVICEINSTANCEA inst{};
};
BOOL Collect(const DIDEVICEINSTANCEA* inst, void* ref) {
  auto* f = static_cast<Found*>(ref);
  // Keeps a copy of the first device but goes on counting, so that Open can insist on exactly one.
  if (f->count++ == 0) f->inst = *inst;
  return DIENUM_CONTINUE;
}
// Filled by CollectObject and shared between tests, so clear it before each enumeration.
std::vector<GUID> g_objects;
BOOL CollectObject(const DIDEVICEOBJECTINSTANCEA* obj, void*) {
  g_objects.push_back(obj->guidType);
  return DIENUM_CONTINUE;
}

class DirectInputPadTest : public DirectInputTest {
 protected:
  // Leaves dev configured but not acquired, so that tests can set properties or check unacquired
  // reads first. pad and dev are members so that TearDown can clean up after a failure partway.
  void Open(int axes, int buttons, int hats) {
    pad = AttachVirtualPad(axes, buttons, hats, false, "Test stick");
    ASSERT_GE(pad, 0);
    Found f;
    ASSERT_EQ(di->EnumDevices(DI8DEVCLASS_GAMECTRL, Collect, &f, DIEDFL_ATTACHEDONLY), DI_OK);
    ASSERT_EQ(f.count, 1);
    EXPECT_STREQ(f.inst.tszProductName, "Test stick");
    // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(GUIDToString(f.inst.guidInstance).size(), 38u);
    ASSERT_EQ(di->CreateDevice(f.inst.guidInstance, &dev, nullptr), DI_OK);
    ASSERT_EQ(dev->SetDataFormat(&c_dfDIJoystick), DI_OK);
    ASSERT_EQ(dev->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  }
  void TearDown() override {
    // The device goes before the pad it reads, and the base class releases the DirectInput object
    // last.
    if (dev) dev->Release();
    if (pad >= 0) DetachVirtualPad(pad);
    DirectInputTest::TearDown();
  }
  // Needs an acquired device, and polls before fetching the state.
  DIJOYSTATE Read() {
    DIJOYSTATE js{};
    EXPECT_EQ(dev->Poll(), DI_OK);
    EXPECT_EQ(dev->GetDeviceState(sizeof js, &js), DI_OK);
    return js;
  }
  // Zero is a valid pad, so -1 stands for none attached.
  int pad = -1;
  IDirectInputDevice8* dev = nullptr;
};

TEST_F(DirectInputPadTest, CapabilitiesAndObjects) {
  Open(6, 40, 5);
  DIDEVCAPS caps{};
  caps.dwSize = sizeof caps;
  ASSERT_EQ(dev->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(caps.dwAxes, 6u);
  EXPECT_EQ(caps.dwButtons, 40u);
  EXPECT_EQ(caps.dwPOVs, 5u);
  g_objects.clear();
  ASSERT_EQ(dev->EnumObjects(CollectObject, nullptr, DIDFT_ALL), DI_OK);
  // The capabilities give the pad's real counts, but enumeration stops at what DIJOYSTATE can
  // hold: 32 of the 40 buttons and 4 of the 5 hats, 42 objects with the axes. They come as axes,
  // then buttons, then hats.
  ASSERT_EQ(g_objects.size(), 6u + 32u + 4u);
  const GUID* axes[] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,
                        &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis};
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(g_objects[i] == *axes[i]) << i;
  EXPECT_TRUE(g_objects[6] == GUID_Button);
  EXPECT_TRUE(g_objects.back() == GUID_POV);
}

TEST_F(DirectInputPadTest, AxesHatsAndButtons) {
  Open(6, 40, 5);
  EXPECT_EQ(dev->Poll(), DIERR_NOTACQUIRED);
  ASSERT_EQ(dev->Acquire(), DI_OK);
  DIJOYSTATE js = Read();
  EXPECT_EQ(js.lX, 32767);  // SDL's centre is the centre exactly
  EXPECT_EQ(js.rgdwPOV[0], 0xFFFFFFFFu);
  // The centre 32767 leaves 32767 steps below it and 32768 above, so the upper half is stretched
  // slightly: raw 32766 gives 65533 but 32767 gives 65535. Below, -32767 already reaches 0 and
  // -32768 is held there.
  const std::pair<int, LONG> axes[] = {{0, 32767},     {1, 32768},     {-1, 32766},
                                       {1000, 33767},  {-1000, 31767}, {32766, 65533},
                                       {32767, 65535}, {-32767, 0},    {-32768, 0}};
  for (auto [raw, want] : axes) {
    SetVirtualPadAxis(pad, 3, raw);
    EXPECT_EQ(Read().lRx, want) << raw;
  }
  // The bits are up 1, right 2, down 4 and left 8, and the result is in hundredths of a degree
  // clockwise from up. So 3, up and right, gives 4500, while 5, up and down together, reads as
  // centred.
  const std::pair<int, DWORD> hats[] = {{0, 0xFFFFFFFFu}, {1, 0},          {3, 4500},   {2, 9000},
                                        {6, 13500},       {4, 18000},      {12, 22500}, {8, 27000},
                                        {9, 31500},       {5, 0xFFFFFFFFu}};
  for (auto [bits, want] : hats) {
    SetVirtualPadHat(pad, 2, bits);
    EXPECT_EQ(Read().rgdwPOV[2], want) << bits;
  }
  SetVirtualPadButton(pad, 0, true);
  SetVirtualPadButton(pad, 31, true);
  SetVirtualPadButton(pad, 39, true);  // beyond the state's 32 buttons
  js = Read();
  EXPECT_EQ(js.rgbButtons[0], 0x80);
  EXPECT_EQ(js.rgbButtons[1], 0);
  EXPECT_EQ(js.rgbButtons[31], 0x80);
  // Without the focus a foreground pad reads as untouched.
  SimulateFocus(false);
  js = Read();
  EXPECT_EQ(js.rgbButtons[0], 0);
  EXPECT_EQ(js.lRx, 32767);
  SimulateFocus(true);
  // Unlike a key, a pad button still held when the focus returns counts again without a new press.
  EXPECT_EQ(Read().rgbButtons[0], 0x80);
}

// Beside a window that has not had the focus yet (hidden, offscreen), the pads still read.
TEST_F(DirectInputPadTest, PadsReadBesideAnUnfocusedWindow) {
  void* window = CreateTestWindow();
  ASSERT_NE(window, nullptr);
  Open(2, 2, 0);
  dev->Acquire();
  SetVirtualPadButton(pad, 1, true);
  EXPECT_EQ(Read().rgbButtons[1], 0x80);
  dev->Release();
  // Cleared so that TearDown doesn't release the device a second time.
  dev = nullptr;
  DestroyTestWindow(window);
}

TEST_F(DirectInputPadTest, AxisRangeCanBeSet) {
  Open(2, 1, 0);
  DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, -1000, 1000};
  ASSERT_EQ(dev->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  // The first call set both axes to -1000..1000; this one narrows to Y alone and leaves X as it
  // was. At rest X then reads 0 and Y reads 50, the middle of each range.
  range.diph.dwHow = DIPH_BYOFFSET;
  range.diph.dwObj = DIJOFS_Y;
  range.lMin = 0;
  range.lMax = 100;
  ASSERT_EQ(dev->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  range.diph.dwObj = DIJOFS_RZ;  // this pad has no such axis
  EXPECT_EQ(dev->SetProperty(DIPROP_RANGE, &range.diph), DIERR_INVALIDPARAM);
  dev->Acquire();
  EXPECT_EQ(Read().lX, 0);
  EXPECT_EQ(Read().lY, 50);
  SetVirtualPadAxis(pad, 0, 32767);
  SetVirtualPadAxis(pad, 1, -32768);
  DIJOYSTATE js = Read();
  EXPECT_EQ(js.lX, 1000);
  EXPECT_EQ(js.lY, 0);
}

TEST_F(DirectInputPadTest, UnpluggedPadFailsItsReads) {
  Open(2, 2, 0);
  dev->Acquire();
  SetVirtualPadButton(pad, 0, true);
  EXPECT_EQ(Read().rgbButtons[0], 0x80);
  DetachVirtualPad(pad);
  // Already detached, so TearDown must not detach it again.
  pad = -1;
  EXPECT_EQ(dev->Poll(), DIERR_INPUTLOST);
  // Reads report lost input, but trying to acquire again tells the caller that the pad itself is
  // gone.
  EXPECT_EQ(dev->Acquire(), DIERR_UNPLUGGED);
  DIJOYSTATE js{};
  // A marker value, to show that the failed read leaves the caller's state untouched.
  js.lX = 7;
  EXPECT_EQ(dev->GetDeviceState(sizeof js, &js), DIERR_INPUTLOST);
  EXPECT_EQ(js.lX, 7);
  Found f;
  di->EnumDevices(DI8DEVCLASS_GAMECTRL, Collect, &f, DIEDFL_ATTACHEDONLY);
  EXPECT_EQ(f.count, 0);
}

TEST(DirectInputGuid, TextForm) {
  // The hex digits are upper case, and the last eight bytes are split into two and six.
  EXPECT_EQ(GUIDToString(GUID_SysKeyboard), "{6F1D2B61-D5A0-11CF-BFC7-444553540000}");
}

}  // namespace
