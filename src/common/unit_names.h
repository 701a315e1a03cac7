// The names of the window units as the layouts give them. Handlers address units only through
// these constants, so that a misspelt name fails to compile instead of silently missing a unit.
#pragma once

#include <string_view>

namespace vantor::unit {

// Main window
inline constexpr std::string_view 透明标签1 = "透明标签1";
inline constexpr std::string_view BIOS路径编辑框 = "BIOS路径编辑框";
inline constexpr std::string_view BIOS浏览 = "BIOS浏览";
inline constexpr std::string_view 透明标签2 = "透明标签2";
inline constexpr std::string_view LOGO路径编辑框 = "LOGO路径编辑框";
inline constexpr std::string_view LOGO浏览 = "LOGO浏览";
inline constexpr std::string_view 画板1 = "画板1";
inline constexpr std::string_view 超级列表框1 = "超级列表框1";
inline constexpr std::string_view 透明标签3 = "透明标签3";
inline constexpr std::string_view 组合框1 = "组合框1";
inline constexpr std::string_view 转换格式选择框 = "转换格式选择框";
inline constexpr std::string_view 记录日志选择框 = "记录日志选择框";
inline constexpr std::string_view 状态列表框 = "状态列表框";
inline constexpr std::string_view 执行 = "执行";
inline constexpr std::string_view 关于 = "关于";
inline constexpr std::string_view BIOS通用对话框 = "BIOS通用对话框";
inline constexpr std::string_view LOGO通用对话框 = "LOGO通用对话框";
inline constexpr std::string_view 时钟1 = "时钟1";

// About window
inline constexpr std::string_view 图片框1 = "图片框1";
inline constexpr std::string_view 图片框2 = "图片框2";
inline constexpr std::string_view 超级链接框1 = "超级链接框1";
inline constexpr std::string_view 超级链接框2 = "超级链接框2";
inline constexpr std::string_view 分组框1 = "分组框1";

}  // namespace vantor::unit
