// Key codes: an ordinary key gives its character code, a key without one
// 256 plus its PC scan code. Ctrl-C and Ctrl-Break both give 3.
#pragma once

namespace kv::key {

constexpr int CtrlC = 3;
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int CtrlEnter = 10;
constexpr int Enter = 13;
constexpr int Esc = 27;
constexpr int Space = 32;
constexpr int ShiftTab = 271;
constexpr int F1 = 315;
constexpr int F2 = 316;
constexpr int F3 = 317;
constexpr int F4 = 318;
constexpr int F5 = 319;
constexpr int F6 = 320;
constexpr int F7 = 321;
constexpr int F8 = 322;
constexpr int F9 = 323;
constexpr int F10 = 324;
constexpr int Home = 327;
constexpr int Up = 328;
constexpr int PgUp = 329;
constexpr int Left = 331;
constexpr int Right = 333;
constexpr int End = 335;
constexpr int Down = 336;
constexpr int PgDn = 337;
constexpr int Ins = 338;
constexpr int Del = 339;
constexpr int CtrlF10 = 359;
constexpr int CtrlLeft = 371;
constexpr int CtrlRight = 372;
constexpr int CtrlEnd = 373;
constexpr int CtrlHome = 375;
// The help pop-up: Esc then "?" everywhere (F1 too where F1 has no other
// use). No PC key has this code.
constexpr int Help = 600;
// Undo and Redo of the last change: Ctrl-Z and Ctrl-Y. No PC key has these codes.
constexpr int Undo = 601;
constexpr int Redo = 602;

}  // namespace kv::key
