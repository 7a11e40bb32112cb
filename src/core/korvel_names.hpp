// The telemetry system's value-type codes, their short Russian names and the set of codes
// that enter the list of recent parameters.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

using ValueType = std::uint8_t;

inline constexpr ValueType vtSynhr = 0;
inline constexpr ValueType vtZab = 3;
inline constexpr ValueType vtOtkl = 4;
inline constexpr ValueType vtZen = 5;
inline constexpr ValueType vtAz = 6;
inline constexpr ValueType vtTemper = 7;
inline constexpr ValueType vtGamm = 8;
inline constexpr ValueType vtObor = 9;
inline constexpr ValueType vtRplast = 10;
inline constexpr ValueType vtVibro = 11;
inline constexpr ValueType vtOutPress = 12;
inline constexpr ValueType vtInPress = 13;
inline constexpr ValueType vtResist = 14;
inline constexpr ValueType vtUbatt = 15;
inline constexpr ValueType vtResistGradient = 16;
inline constexpr ValueType vtUBT = 17;
inline constexpr ValueType vtOperType = 18;
inline constexpr ValueType vtOtklType = 19;
inline constexpr ValueType vtOtklCorr = 20;
inline constexpr ValueType vtZenCorr = 21;
inline constexpr ValueType vtAzCorr = 22;
inline constexpr ValueType vtVectorsDanger = 23;
inline constexpr ValueType vtVibroDanger = 24;
inline constexpr ValueType vtComErr = 25;
inline constexpr ValueType vtAmplitude = 26;
inline constexpr ValueType vtResistDirection = 27;
inline constexpr ValueType vtStatica = 29;
inline constexpr ValueType vtEnd = 30;
inline constexpr ValueType vtDMK = 31;
inline constexpr ValueType vtMP = 32;
inline constexpr ValueType vtKarot = 33;
inline constexpr ValueType vtNarrowBand = 34;
inline constexpr ValueType vtDevErr = 35;
inline constexpr ValueType vtGx = 36;
inline constexpr ValueType vtGy = 37;
inline constexpr ValueType vtGz = 38;
inline constexpr ValueType vtBx = 39;
inline constexpr ValueType vtBy = 40;
inline constexpr ValueType vtBz = 41;
inline constexpr ValueType vtMovingCode = 42;

// True for the codes whose values enter the list of recent parameters.
bool vtForItms(ValueType code);

// The UTF-8 short name of a code, or the numero sign followed by the decimal code.
const std::string& getParamShortName(ValueType code);

}  // namespace korvel
