#!/usr/bin/env python3
"""Writes the ad layer's template (templates/AdLayer.template.json), which the start-up scene places once
and which survives every later scene load: the ad settings, the façade, both network adapters, the two
registries and the five in-house placements as real windows on a canvas of their own, above the game's.

Each placement downloads its descriptor from DESCRIPTOR_HOST; a deployment (or tools/ads_demo.py, which
serves them from a loopback server) points it at the maker's server."""
import content_json
from make_menu_content import ORANGE, CREAM, PANEL, rect, image, text, button, obj

DESCRIPTOR_HOST = "https://promo.offroad-truck.invalid"


def descriptor_url(kind):
    return "%s/android/%s.json" % (DESCRIPTOR_HOST, kind)


def placement(pid, name, kind, window):
    """A placement object with its controller; `window` is its (hidden) window."""
    w = window(pid)
    return obj(name, comps=[rect((0, 0), (1, 1), (0, 0)), {
        "type": "CrossPromoController", "id": pid, "fields": {
            "RefreshTime": 5.0, "DescriptorUrl": descriptor_url(kind), "LogOn": False,
            "PromoWindow": {"ref": pid + "Window"}, "PlayBtn": pid + "Play",
            "PromoImage": pid + "Image", "inHouse": kind, "UseOldFile": False, "GAString": name}}],
        children=[w], id=pid + "Object")


def play_button(pid, pos, size, amin=(0.5, 0.5), label="PLAY", font=28):
    lab = obj("Label", comps=[rect((0, 0), (1, 1), (0, 0)), text(label, font, (0.08, 0.06, 0.04, 1), True)])
    return obj("Play", pos, [rect(amin, size=size), image(ORANGE), dict(button([], None), id=pid + "Play")], [lab])


def close_button(pid, pos, amin=(1, 1)):
    """Hides the window. Not the controller's OkBtn: a show rewires both of those to the store page."""
    lab = obj("Label", comps=[rect((0, 0), (1, 1), (0, 0)), text("X", 30, CREAM, True)])
    return obj("Close", pos, [rect(amin, size=(64, 64)), image((0.25, 0.23, 0.21, 0.95)),
                              button(["HideInhouseAd"], None, pid + "Object")], [lab])


def full_screen(title):
    def window(pid):
        # While a full-screen window is up the game all but stops (PauseOnShow) and gets no input
        # (ModalOverlay): the window takes it.
        return obj("Window", comps=[rect((0, 0), (1, 1), (0, 0)), image((0.02, 0.02, 0.03, 0.96)),
                                    {"type": "PauseOnShow"}, {"type": "ModalOverlay"}], children=[
            obj("Title", (0, -70), [rect((0.5, 1), (0.5, 1), (900, 70)), text(title, 44, CREAM, True)]),
            obj("Picture", (0, 20), [rect(size=(520, 520)), dict(image((1, 1, 1, 1)), id=pid + "Image")]),
            play_button(pid, (0, 90), (320, 84), (0.5, 0)),
            close_button(pid, (-60, -60)),
        ], active=False, id=pid + "Window")
    return window


def strip(width):
    def window(pid):
        full = width is None
        size = (0, 90) if full else (width, 90)
        amin, amax = ((0, 1), (1, 1)) if full else ((0.5, 1), (0.5, 1))
        return obj("Window", (0, -45), [{"type": "RectTransform", "fields": {
            "anchorMin": list(amin), "anchorMax": list(amax), "pivot": [0.5, 0.5], "sizeDelta": list(size)}},
            image(PANEL)], children=[
            obj("Picture", (50, 0), [rect((0, 0.5), size=(80, 80)), dict(image((1, 1, 1, 1)), id=pid + "Image")]),
            obj("Caption", (0, 0), [rect(size=(360, 60)), text("MORE OFF-ROAD GAMES", 26, CREAM, True)]),
            play_button(pid, (-100, 0), (170, 64), (1, 0.5), "GET", 26),
        ], active=False, id=pid + "Window")
    return window


def native_window(pid):
    return obj("Window", (170, 150), [rect((0, 0), size=(320, 270)), image(PANEL)], children=[
        obj("Picture", (0, 30), [rect(size=(180, 180)), dict(image((1, 1, 1, 1)), id=pid + "Image")]),
        play_button(pid, (0, -95), (200, 56), label="GET", font=24),
        close_button(pid, (-30, -30)),
        obj("Ad", (-140, 115), [rect(size=(36, 22)), image((1, 0.8, 0.2, 1))], [
            obj("Label", comps=[rect((0, 0), (1, 1), (0, 0)), text("AD", 14, (0.1, 0.1, 0.1, 1), True)])]),
    ], active=False, id=pid + "Window")


TEST_BUTTONS = [
    # (id, label, message, argument)
    ("aoButton", "APP OPEN UNIT", "ToggleAppOpenID", None),
    ("bannerButton", "BANNER UNIT", "ToggleBannerID", None),
    ("interstitialButton", "INTERSTITIAL UNIT", "ToggleInterstitialID", None),
    ("rewardedButton", "REWARDED UNIT", "ToggleRewardedID", None),
    ("rewardedInterButton", "REWARDED INT. UNIT", "ToggleRewardedInterID", None),
    ("nativeButton", "NATIVE BANNER UNIT", "ToggleNativeBannerID", None),
    ("admobNativeButton", "ADMOB NATIVE", "ToggleAdmobNativeID", None),
    ("noBannerButton", "NO BANNER", "ToggleBanner", "0"),
    ("topBannerButton", "TOP BANNER", "ToggleBanner", "1"),
    ("smartBannerButton", "SMART BANNER", "ToggleBanner", "2"),
    ("nativePanelButton", "NATIVE PANEL", "ToggleNativeAdsController", None),
    ("loggerButton", "ADMOB LOG", "ToggleAdmobLogger", None),
    ("inhouseButton", "IN-HOUSE BANNER", "ShowInhouse", None),
    ("removeButton", "REMOVE ADS", "RemoveAds", None),
    ("revertButton", "RESTORE ADS", "RevertRemoveAds", None),
    ("rateButton", "RATE US", "RateUs", None),
]


def test_panel():
    """The developer's ads test panel, opened and closed by its key (DOAdsTestKey, F9)."""
    buttons = []
    for i, (bid, label, message, arg) in enumerate(TEST_BUTTONS):
        col, row = i % 4, i // 4
        lab = obj("Label", comps=[rect((0, 0), (1, 1), (0, 0)), text(label, 20, (0.08, 0.06, 0.04, 1), True)])
        buttons.append(obj(label.title().replace(" ", ""), (-480 + col * 320, 180 - row * 110),
                           [rect(size=(290, 80)), image((1, 0, 0, 1)),
                            dict(button([message], [arg] if arg else None, "adsTest"), id=bid)], [lab]))
    title = obj("Title", (0, 320), [rect(size=(900, 60)), text("ADS TEST (F9)", 36, CREAM, True)])
    native_panel = obj("NativePanel", (0, -300), [rect(size=(320, 120)), image(PANEL),
                                                  {"type": "NativeAdsController"}], active=False, id="nativePanel")
    return obj("AdsTestPanel", comps=[rect((0, 0), (1, 1), (0, 0)), image((0.05, 0.05, 0.06, 0.92)), {
        "type": "DOAdsTest", "id": "adsTest", "fields": {
            "NativeAdsController": {"ref": "nativePanel"},
            "AppOpenButton": "aoButton", "BannerButton": "bannerButton", "InterstitialButton": "interstitialButton",
            "RewardedButton": "rewardedButton", "RewardedInterstitialButton": "rewardedInterButton",
            "NativeButton": "nativeButton", "AdmobNativeButton": "admobNativeButton",
            "ShowTopBanner": "topBannerButton", "ShowSmartBanner": "smartBannerButton",
            "DisableBanner": "noBannerButton"}}],
        children=[title] + buttons + [native_panel], active=False, id="adsTestPanel")


REMINDERS = ["Your truck is waiting in the mud!", "The next level is ready for you.",
             "Come back and finish the delivery!"]


def ad_layer():
    placements = [
        placement("big", "Big", "Big", full_screen("MORE GAMES FOR YOU")),
        placement("native", "Native", "Native", native_window),
        placement("topBanner", "TopBanner", "TopBanner", strip(728)),
        placement("smartBanner", "SmartBanner", "SmartBanner", strip(None)),
        placement("inHouseAd", "InHouseAd", "InhouseAd", full_screen("TRY THIS GAME")),
    ]
    return {"name": "AdLayer", "components": [
        {"type": "Adds", "fields": {"Banner": "TopBanner", "Ads": "P100", "PrefKey": "Max", "DisableInhouse": "No",
                                    "LowMemoryDevice": "_1GB"}},
        {"type": "AddsCalling"},
        {"type": "AdmobAdsManager", "fields": {"ShowDebug": False}},
        {"type": "AppLovinAdsManager", "fields": {"ShowDebug": False, "bannerAdUnitId": "", "mrecAdUnitId": ""}},
        {"type": "IH_AdsManager", "fields": {"Big": "big", "Native": "native", "TopBanner": "topBanner",
                                             "SmartBanner": "smartBanner", "InHouseAd": "inHouseAd"}},
        {"type": "NativeAdsManager"},
        {"type": "AdsProvider"},
        {"type": "GetRegion"},
        {"type": "AppTracking", "fields": {"Manual": False}},
        {"type": "GDPRScript"},
        {"type": "DOAnalytics"},
        {"type": "AppNotifications", "id": "reminders", "fields": {"Notifications": REMINDERS}},
        {"type": "DOAppNotifications", "fields": {"messeges": "reminders"}},
        {"type": "NotificationController"},
        {"type": "DOAdsTestKey", "fields": {"Panel": {"ref": "adsTestPanel"}}},
    ], "children": [
        # In-house windows draw above everything the game draws, its canvases and the immediate-mode
        # pass (the steering wheel) alike.
        obj("InHouseCanvas", comps=[{"type": "Canvas", "fields": {"sortingOrder": 50, "overImmediateMode": True}},
                                    {"type": "CanvasScaler"}, {"type": "CanvasBoyut"}], children=placements),
        obj("AdsTestCanvas", comps=[{"type": "Canvas", "fields": {"sortingOrder": 60, "overImmediateMode": True}},
                                    {"type": "CanvasScaler"}, {"type": "CanvasBoyut"}], children=[test_panel()]),
    ]}


if __name__ == "__main__":
    out = content_json.out_dir(__doc__)
    content_json.write(out, "templates/AdLayer.template.json", ad_layer())
