/*
 * Builds two fixed Chinese HTML pages in memory and picks one by its path. Each call wraps a
 * constant body in the same HTML shell, so nothing is read from disk or kept between calls.
 */
#include "backend/StaticPages.h"

namespace Star::Backend {
namespace {

// The title goes in twice, as document title and as heading. Neither argument is escaped, so both
// must already be valid HTML.
std::string Page(std::string_view title, std::string_view body) {
    std::string html = R"(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)";
    html += title;
    html += R"(</title>
<style>body{font-family:sans-serif;max-width:40em;margin:1em auto;padding:0 1em;line-height:1.6;color:#3a2a48}h1{font-size:1.4em;color:#7a3fb0}</style>
</head>
<body>
<h1>)";
    html += title;
    html += "</h1>\n";
    html += body;
    html += "</body>\n</html>\n";
    return html;
}

constexpr std::string_view kAgreement = R"(<p>欢迎来到星光经纪公司。开始游戏即表示您同意本协议。</p>
<ol>
<li>本游戏免费提供。游戏中的金币只能在游戏内使用，不能兑换现金。</li>
<li>红包奖励由服务器记账。提现需要绑定微信，每个选项的金额、次数和条件以提现页面所示为准。</li>
<li>一台设备对应一个账号。使用外挂、修改数据或重复领取奖励的账号，其奖励和提现可能被取消。</li>
<li>观看广告获得的奖励以广告完整播放为准。</li>
<li>我们可能更新本协议；更新后继续游戏即表示您接受新的协议。</li>
</ol>
)";

constexpr std::string_view kPrivacy = R"(<p>我们只收集运行游戏所必需的信息，并只用于本游戏。</p>
<ol>
<li>设备标识：用于创建和找回您的游戏账号。</li>
<li>微信昵称和头像：仅在您绑定微信后获得，用于显示和提现。</li>
<li>游戏数据：艺人、金币、红包余额、任务和排行数据，保存在您的设备和我们的服务器上。</li>
<li>我们不出售您的信息。提现时，金额和微信账号会交给支付服务以完成转账。</li>
<li>您可以联系客服删除账号及其数据。</li>
</ol>
)";

} // namespace

// The match is exact: a trailing slash or a query string gives nullopt.
std::optional<std::string> StaticPage(std::string_view path) {
    if (path == "/static/user-agreement.html") return Page("用户协议", kAgreement);
    if (path == "/static/privacy-policy.html") return Page("隐私政策", kPrivacy);
    return std::nullopt;
}

} // namespace Star::Backend
