"""Three scenes to look at the art in the engine: `star --scene Demo/Stars` (the whole cast on a
stage, playing "idle"), `star --scene Demo/Board` (a recruit board of twelve places with their
glows) and `star --scene Demo/Kit` (a mock main screen and popup of the kit)."""

import canvas


def node(name, rect, components=(), children=(), active=True):
    n = {"name": name, "rect": rect, "components": list(components), "children": list(children)}
    if not active:
        n["active"] = False
    return n


def at(x, y, w, h, anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    """A point-anchored rectangle: (x, y) from the anchor in the parent."""
    return {"anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot), "anchoredPosition": [x, y],
            "size": [w, h]}


def stretch(left=0, bottom=0, right=0, top=0):
    return {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [left, bottom], "offsetMax": [-right, -top]}


def image(atlas, sprite, sliced=False, **extra):
    c = {"type": "Image", "sprite": {"atlas": atlas, "name": sprite}, "raycastTarget": False}
    if sliced:
        c["imageType"] = "Sliced"
    c.update(extra)
    return c


def texture(path):
    return {"type": "Image", "sprite": path, "raycastTarget": False}


def label(text, size, colour="#3a2a48", alignment="Center"):
    return {"type": "RichText", "text": text, "fontSize": size, "color": colour, "alignment": alignment,
            "raycastTarget": False}


def scene(children):
    canvas_root = {"name": "Canvas",
                   "components": [{"type": "Canvas"},
                                  {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [720, 1280],
                                   "screenMatchMode": 1},
                                  {"type": "GraphicRaycaster"}],
                   "children": children}
    return {"kind": "scene", "roots": [canvas_root, {"name": "EventSystem", "components": [{"type": "EventSystem"}]}]}


def stars_scene(rows, looks):
    """Six stars a row, three levels a row, male then female, from level 1 at the top."""
    by_key = {(r["_level"], r["_sex"]): r for r in rows}
    children = [node("background_img", stretch(), [texture("Common/Textures/main_bg")])]
    cell_w, cell_h, top = 116, 122, 1240
    for level in range(1, 31):
        for sex in (0, 1):
            look = looks[by_key[(level, sex)]["_id"]]
            i = (level - 1) * 2 + sex
            col, row = i % 6, i // 6
            x = 12 + cell_w * (col + 0.5) - 360
            y = top - cell_h * (row + 1) - 640
            children.append(node(f"{look.prefix}{level}", at(x, y + 20, 110, 110, pivot=(0.5, 0)),
                                 [{"type": "SkeletonGraphic", "skeletonData": look.path, "startingAnimation": "idle",
                                   "raycastTarget": False}]))
            children[-1]["rect"]["scale"] = [0.56, 0.56, 1]
            children.append(node(f"label{i}", at(x, y + 2, 100, 20), [label(f"Lv{level}", 16)]))
    return canvas.json_bytes(scene(children))


def kit_scene():
    """A main screen's header, a popup over the board and the tab bar, all from the kit."""
    C = "Common/common"

    def pill(name, x, icon, text):
        return node(name, at(x, 0, 200, 56), [image(C, "panel_inset", True)],
                    [node("icon_img", at(-84, 0, 52, 52), [image(C, icon)]),
                     node("value_txtpro", at(16, 0, 140, 50), [label(text, 28)])])

    header = node("header_tr", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "anchoredPosition": [0, 0],
                                "size": [0, 150]},
                  [image(C, "panel_header", True)],
                  [node("avatarImg", at(-290, -10, 96, 96), [texture("Common/Textures/avatar")],
                        [node("frame_img", at(0, 0, 112, 112), [image(C, "avatar_frame")])]),
                   node("money_tr", at(-120, -10, 200, 56), [], [pill("pill", 0, "icon_money", "1.28万")]),
                   node("cash_tr", at(100, -10, 200, 56), [], [pill("pill", 0, "icon_cash", "3.50元")]),
                   node("btnTask_tr", at(290, -10, 88, 88), [image(C, "btn_round")],
                        [node("icon_img", at(0, 2, 60, 60), [image(C, "icon_task")]),
                         node("red_dot", at(32, 32, 24, 24), [image(C, "red_dot")])])])
    bar = node("bar_tr", at(0, -100, 440, 30), [image(C, "bar_bg", True)],
               [node("fill_img", stretch(3, 3, 3, 3), [image(C, "bar_fill_pink", True, imageType="Filled",
                                                               fillMethod="Horizontal", fillAmount=0.62)])])
    popup = node("content_tr", at(0, 60, 560, 660), [image(C, "panel_popup", True)],
                 [node("rays_img", at(0, 150, 360, 360), [image(C, "light_rays")]),
                  node("title_tr", at(0, 320, 400, 80), [image(C, "panel_title", True)],
                       [node("title_txtpro", at(0, 6, 360, 60), [label("恭喜获得", 36, "#ffffff")])]),
                  node("packet_img", at(0, 140, 170, 220), [image(C, "redpacket")]),
                  node("num_txtpro", at(0, -20, 400, 60), [label("<color=#e8323f>0.30</color>元", 44)]),
                  bar,
                  node("btnSure_tr", at(-130, -200, 220, 84), [image(C, "btn_yellow", True)],
                       [node("txt", at(0, 4, 200, 60), [label("领取", 34, "#6a3a10")])]),
                  node("btnGet_tr", at(130, -200, 220, 84), [image(C, "btn_green", True)],
                       [node("ad_img", at(-70, 4, 44, 44), [image(C, "icon_ad")]),
                        node("txt", at(16, 4, 150, 60), [label("翻倍", 34, "#ffffff")])]),
                  node("btnOff_tr", at(0, -290, 220, 72), [image(C, "btn_disabled", True)],
                       [node("txt", at(0, 4, 200, 60), [label("已领取", 28, "#ffffff")])]),
                  node("btnClose_tr", at(250, 300, 64, 64), [image(C, "btn_close")])])

    def tab(name, x, kind, on, locked):
        return node(name, at(x, 0, 160, 112), [image(C, "tab_bg_on" if on else "tab_bg_off", True)],
                    [node("icon_img", at(0, 6, 80, 80), [image(C, f"tab_{kind}" + ("_locked" if locked else ""))])])
    tabs = node("tabbar_tr", {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "anchoredPosition": [0, 0],
                              "size": [0, 150]},
                [image(C, "panel_tabbar", True)],
                [tab("recruitToggle", -255, "recruit", True, False), tab("trainToggle", -85, "train", False, False),
                 tab("investToggle", 85, "invest", False, True), tab("economyToggle", 255, "economy", False, True)])
    hand = node("guide_tr", at(200, -470, 96, 112), [image(C, "guide_hand")],
                [node("ring_img", at(-22, 50, 96, 96), [image(C, "guide_ring")])])
    children = [node("background_img", stretch(), [texture("Common/Textures/main_bg")]),
                header,
                node("mask_img", stretch(), [image(C, "mask", color="#2a1f3a99")]),
                popup, tabs, hand]
    return canvas.json_bytes(scene(children))


def board_scene(rows, looks, glow):
    """Twelve places in four rows of three, each a stage with the glow under its star and a level
    badge; below them the recruit button with the next star."""
    by_key = {(r["_level"], r["_sex"]): r for r in rows}
    C, R = "Common/common", "Recruit/recruit"
    places = []
    levels = [1, 2, 3, 5, 8, 9, 12, 14, 17, 21, 26, 30]
    for i, level in enumerate(levels):
        look = looks[by_key[(level, i % 2)]["_id"]]
        x, y = (i % 3 - 1) * 220, 330 - (i // 3) * 200
        places.append(node(f"StarItem_{i}", at(x, y, 200, 190),
                           [],
                           [node("slot_img", at(0, -40, 190, 190), [image(R, "slot_bg")]),
                            dict(glow, rect=at(0, -54, 200, 90)),
                            node("roleImg", dict(at(0, -70, 160, 170, pivot=(0.5, 0)), scale=[0.78, 0.78, 1]),
                                 [{"type": "SkeletonGraphic", "skeletonData": look.path, "startingAnimation": "idle",
                                   "raycastTarget": False}]),
                            node("LvImg", at(-62, 70, 80, 40), [image(C, "level_badge", True)],
                                 [node("LvText", at(10, 2, 56, 36), [label(str(level), 24, "#ffffff")])])]))
    board = node("Content_tr", at(0, 60, 690, 860), [image(R, "board_bg", True)], places)
    nxt = looks[by_key[(4, 1)]["_id"]]
    recruit = node("btnRecruit_tr", at(0, -480, 300, 130), [image(R, "btn_recruit", True)],
                   [node("nextPet", at(-95, 6, 120, 120), [image(R, "next_frame")],
                         [node("star", dict(at(0, -46, 100, 100, pivot=(0.5, 0)), scale=[0.5, 0.5, 1]),
                               [{"type": "SkeletonGraphic", "skeletonData": nxt.path, "startingAnimation": "idle",
                                 "raycastTarget": False}])]),
                    node("labelLv_txtpro", at(50, 18, 170, 50), [label("招募 Lv4", 30, "#6a3a10")]),
                    node("labelSur_txtpro", at(50, -26, 170, 40), [label("剩余 18", 24, "#8a5a20")])])
    children = [node("background_img", stretch(), [texture("Common/Textures/main_bg")]), board, recruit]
    return canvas.json_bytes(scene(children))


def files(rows, looks, glow):
    return {"Demo/Stars.json": stars_scene(rows, looks), "Demo/Board.json": board_scene(rows, looks, glow),
            "Demo/Kit.json": kit_scene()}
