// The window messages that the shell sends, posts and handles.
#pragma once

#include <cstdint>

#include "core/window_handle.hpp"

namespace korvel {

inline constexpr std::uint32_t wM_DESTROY = 0x0002;
inline constexpr std::uint32_t wM_CLOSE = 0x0010;
inline constexpr std::uint32_t wM_QUIT = 0x0012;
inline constexpr std::uint32_t wM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t wM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t wM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t wM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t wM_USER = 0x0400;

}  // namespace korvel
