// Color: an RGBA colour with components from 0 to 1, the clear colour and
// the phone's named colours. A plain value.
#pragma once

#include <cstdint>
#include <string>

namespace plat::ui {

struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;

  static Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
  // Components as bytes 0 to 255 (alpha 0 to 1).
  static Color fromBytes(int r, int g, int b, double a = 1);
  static Color white(double w, double a = 1) { return {w, w, w, a}; }

  static Color clearColor() { return {0, 0, 0, 0}; }
  static Color blackColor() { return {0, 0, 0, 1}; }
  static Color whiteColor() { return {1, 1, 1, 1}; }
  static Color darkGrayColor() { return white(1.0 / 3); }
  static Color lightGrayColor() { return white(2.0 / 3); }
  static Color grayColor() { return white(0.5); }
  static Color redColor() { return {1, 0, 0, 1}; }
  static Color greenColor() { return {0, 1, 0, 1}; }
  static Color blueColor() { return {0, 0, 1, 1}; }
  static Color cyanColor() { return {0, 1, 1, 1}; }
  static Color yellowColor() { return {1, 1, 0, 1}; }
  static Color magentaColor() { return {1, 0, 1, 1}; }
  static Color orangeColor() { return {1, 0.5, 0, 1}; }
  static Color purpleColor() { return {0.5, 0, 0.5, 1}; }
  static Color brownColor() { return {0.6, 0.4, 0.2, 1}; }

  Color withAlpha(double a) const { return {red, green, blue, a}; }
  bool isClear() const { return alpha <= 0; }
  // One 8-bit value of a component (rounded).
  static uint8_t toByte(double component);
  // "#RRGGBBAA" for dumps and messages.
  std::string hexString() const;
  bool operator==(const Color&) const = default;
};

}  // namespace plat::ui
