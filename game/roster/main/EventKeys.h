/*
 * Holds compile-time strings and an array that repeats them as string views, with no state and no
 * methods. A caller can take one name by its constant or walk the array. A new event needs three
 * edits that agree: the constant, its entry in All at the same position, and the array size. Too
 * small a size does not compile, but too large a size compiles and leaves empty names at the end.
 * The recruit button logs its event from a literal, so editing a constant here does not change
 * what is sent there.
 */
#pragma once
// The analytics event names: each is its constant's name in lower case. The flows write the
// names where they log them; this table lists every event the game sends, in one place.
#include <array>
#include <string_view>

namespace Star {

// Serves as a named scope: every member is static and constexpr, so no object is needed. The
// constants are plain character pointers, so comparing two of them with == compares addresses; the
// entries of All compare by their text.
struct EventKeys {
    // UIRecruit logs this name at the start of its click handler, before it looks at the recruits
    // left, so refused clicks count as well.
    static constexpr const char* CUS_BUY_BUTTON_CLICK = "cus_buy_button_click";
    static constexpr const char* CUS_STAR_MERGE = "cus_star_merge";
    static constexpr const char* CUS_TASK_BUTTON_CLICK = "cus_task_button_click";
    static constexpr const char* CUS_SHOW_BUTTON_CLICK = "cus_show_button_click";
    static constexpr const char* CUS_REDEEM_BUTTON_CLICK = "cus_redeem_button_click";
    static constexpr const char* CUS_REDEEM_HONGBAO_CLICK = "cus_redeem_hongbao_click";
    static constexpr const char* CUS_REDEEM_HONGBAO_SUCCESS = "cus_redeem_hongbao_success";
    // One name without a number, then seven for 3, 5, 10 and on in tens to 50. The number is part
    // of the name, so code that builds a name from a level must keep to these steps: 15 would give
    // a name that is not in All.
    static constexpr const char* CUS_STARLEVEL_PLAYER = "cus_starlevel_player";
    static constexpr const char* CUS_STARLEVEL3_PLAYER = "cus_starlevel3_player";
    static constexpr const char* CUS_STARLEVEL5_PLAYER = "cus_starlevel5_player";
    static constexpr const char* CUS_STARLEVEL10_PLAYER = "cus_starlevel10_player";
    static constexpr const char* CUS_STARLEVEL20_PLAYER = "cus_starlevel20_player";
    static constexpr const char* CUS_STARLEVEL30_PLAYER = "cus_starlevel30_player";
    static constexpr const char* CUS_STARLEVEL40_PLAYER = "cus_starlevel40_player";
    static constexpr const char* CUS_STARLEVEL50_PLAYER = "cus_starlevel50_player";
    // The steps are uneven: 1, then every five up to 20, then every ten up to 100. A count of 25
    // therefore has no name of its own.
    static constexpr const char* CUS_FD_MERGE_TIME_1 = "cus_fd_merge_time_1";
    static constexpr const char* CUS_FD_MERGE_TIME_5 = "cus_fd_merge_time_5";
    static constexpr const char* CUS_FD_MERGE_TIME_10 = "cus_fd_merge_time_10";
    static constexpr const char* CUS_FD_MERGE_TIME_15 = "cus_fd_merge_time_15";
    static constexpr const char* CUS_FD_MERGE_TIME_20 = "cus_fd_merge_time_20";
    static constexpr const char* CUS_FD_MERGE_TIME_30 = "cus_fd_merge_time_30";
    static constexpr const char* CUS_FD_MERGE_TIME_40 = "cus_fd_merge_time_40";
    static constexpr const char* CUS_FD_MERGE_TIME_50 = "cus_fd_merge_time_50";
    static constexpr const char* CUS_FD_MERGE_TIME_60 = "cus_fd_merge_time_60";
    static constexpr const char* CUS_FD_MERGE_TIME_70 = "cus_fd_merge_time_70";
    static constexpr const char* CUS_FD_MERGE_TIME_80 = "cus_fd_merge_time_80";
    static constexpr const char* CUS_FD_MERGE_TIME_90 = "cus_fd_merge_time_90";
    static constexpr const char* CUS_FD_MERGE_TIME_100 = "cus_fd_merge_time_100";
    static constexpr const char* CUS_SELL_BUTTON_CLICK = "cus_sell_button_click";
    static constexpr const char* CUS_TASKREWARD_BUTTON_CLICK = "cus_taskreward_button_click";
    static constexpr const char* CUS_LOADING_SUCCESS = "cus_loading_success";
    // Nearly the merge steps, but without 15: after 10 comes 20. A list of steps shared by both
    // groups would produce one name too many here.
    static constexpr const char* CUS_FD_EDUCATE_TIME_1 = "cus_fd_educate_time_1";
    static constexpr const char* CUS_FD_EDUCATE_TIME_5 = "cus_fd_educate_time_5";
    static constexpr const char* CUS_FD_EDUCATE_TIME_10 = "cus_fd_educate_time_10";
    static constexpr const char* CUS_FD_EDUCATE_TIME_20 = "cus_fd_educate_time_20";
    static constexpr const char* CUS_FD_EDUCATE_TIME_30 = "cus_fd_educate_time_30";
    static constexpr const char* CUS_FD_EDUCATE_TIME_40 = "cus_fd_educate_time_40";
    static constexpr const char* CUS_FD_EDUCATE_TIME_50 = "cus_fd_educate_time_50";
    static constexpr const char* CUS_FD_EDUCATE_TIME_60 = "cus_fd_educate_time_60";
    static constexpr const char* CUS_FD_EDUCATE_TIME_70 = "cus_fd_educate_time_70";
    static constexpr const char* CUS_FD_EDUCATE_TIME_80 = "cus_fd_educate_time_80";
    static constexpr const char* CUS_FD_EDUCATE_TIME_90 = "cus_fd_educate_time_90";
    static constexpr const char* CUS_FD_EDUCATE_TIME_100 = "cus_fd_educate_time_100";
    // Movies and investments stop at 10, with the steps 1, 5 and 10 each.
    static constexpr const char* CUS_FD_MOVIE_TIME_1 = "cus_fd_movie_time_1";
    static constexpr const char* CUS_FD_MOVIE_TIME_5 = "cus_fd_movie_time_5";
    static constexpr const char* CUD_FD_MOVIE_TIME_10 = "cud_fd_movie_time_10";
    static constexpr const char* CUD_FD_INVEST_TIME_1 = "cud_fd_invest_time_1";
    static constexpr const char* CUS_FD_INVEST_TIME_5 = "cus_fd_invest_time_5";
    static constexpr const char* CUS_FD_INVEST_TIME_10 = "cus_fd_invest_time_10";
    // Four names for one ad placement, told apart by the third word: click, view, failed and
    // success.
    static constexpr const char* CUS_AD_CLICK_RV_NOCOIN = "cus_ad_click_rv_nocoin";
    static constexpr const char* CUS_AD_VIEW_RV_NOCOIN = "cus_ad_view_rv_nocoin";
    static constexpr const char* CUS_AD_FAILED_RV_NOCOIN = "cus_ad_failed_rv_nocoin";
    static constexpr const char* CUS_AD_SUCCESS_RV_NOCOIN = "cus_ad_success_rv_nocoin";
    // Here success stands before failed, the reverse of the group above, and All keeps both
    // orders. An outcome cannot be found by a fixed offset: index 51 is a failure, while index 55,
    // equally far into its group, is a success.
    static constexpr const char* CUS_AD_CLICK_RV_DOUBLEREDBAG = "cus_ad_click_rv_doubleredbag";
    static constexpr const char* CUS_AD_VIEW_RV_DOUBLEREDBAG = "cus_ad_view_rv_doubleredbag";
    static constexpr const char* CUS_AD_SUCCESS_RV_DOUBLEREDBAG = "cus_ad_success_rv_doubleredbag";
    // All has to stay below the last constant, because the initializer of a static member sees
    // only members declared before it.
    static constexpr const char* CUS_AD_FAILED_RV_DOUBLEREDBAG = "cus_ad_failed_rv_doubleredbag";

    // Every name, in the order above.
    static constexpr std::array<std::string_view, 57> All = {
        CUS_BUY_BUTTON_CLICK, CUS_STAR_MERGE, CUS_TASK_BUTTON_CLICK,
        CUS_SHOW_BUTTON_CLICK, CUS_REDEEM_BUTTON_CLICK, CUS_REDEEM_HONGBAO_CLICK,
        CUS_REDEEM_HONGBAO_SUCCESS, CUS_STARLEVEL_PLAYER, CUS_STARLEVEL3_PLAYER,
        CUS_STARLEVEL5_PLAYER, CUS_STARLEVEL10_PLAYER, CUS_STARLEVEL20_PLAYER,
        CUS_STARLEVEL30_PLAYER, CUS_STARLEVEL40_PLAYER, CUS_STARLEVEL50_PLAYER,
        CUS_FD_MERGE_TIME_1, CUS_FD_MERGE_TIME_5, CUS_FD_MERGE_TIME_10,
        CUS_FD_MERGE_TIME_15, CUS_FD_MERGE_TIME_20, CUS_FD_MERGE_TIME_30,
        CUS_FD_MERGE_TIME_40, CUS_FD_MERGE_TIME_50, CUS_FD_MERGE_TIME_60,
        CUS_FD_MERGE_TIME_70, CUS_FD_MERGE_TIME_80, CUS_FD_MERGE_TIME_90,
        CUS_FD_MERGE_TIME_100, CUS_SELL_BUTTON_CLICK, CUS_TASKREWARD_BUTTON_CLICK,
        CUS_LOADING_SUCCESS, CUS_FD_EDUCATE_TIME_1, CUS_FD_EDUCATE_TIME_5,
        CUS_FD_EDUCATE_TIME_10, CUS_FD_EDUCATE_TIME_20, CUS_FD_EDUCATE_TIME_30,
        CUS_FD_EDUCATE_TIME_40, CUS_FD_EDUCATE_TIME_50, CUS_FD_EDUCATE_TIME_60,
        CUS_FD_EDUCATE_TIME_70, CUS_FD_EDUCATE_TIME_80, CUS_FD_EDUCATE_TIME_90,
        CUS_FD_EDUCATE_TIME_100, CUS_FD_MOVIE_TIME_1, CUS_FD_MOVIE_TIME_5,
        CUD_FD_MOVIE_TIME_10, CUD_FD_INVEST_TIME_1, CUS_FD_INVEST_TIME_5,
        CUS_FD_INVEST_TIME_10, CUS_AD_CLICK_RV_NOCOIN, CUS_AD_VIEW_RV_NOCOIN,
        CUS_AD_FAILED_RV_NOCOIN, CUS_AD_SUCCESS_RV_NOCOIN, CUS_AD_CLICK_RV_DOUBLEREDBAG,
        CUS_AD_VIEW_RV_DOUBLEREDBAG, CUS_AD_SUCCESS_RV_DOUBLEREDBAG, CUS_AD_FAILED_RV_DOUBLEREDBAG,
    };
};

} // namespace Star
