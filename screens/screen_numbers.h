// The screens by number: what ActiveScreen holds while a screen is shown and
// what the request builders route by.
#pragma once

namespace k9t::screens {

inline constexpr int kMain = 1;          // Form1
inline constexpr int kMotor1Params = 2;  // Form2
inline constexpr int kMotor1Jog = 3;     // Form3, manual debugging
inline constexpr int kProject = 4;       // Form4
inline constexpr int kAutoRun = 5;       // Form5
inline constexpr int kMotor2Params = 6;  // Form6
inline constexpr int kMotor2Jog = 7;     // Form7, manual debugging
inline constexpr int kCount = 7;  // as many as Module1 routes to

}  // namespace k9t::screens
