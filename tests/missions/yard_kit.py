"""What every yard of the tests' content holds, for their generators (make_*_yard.py): the in-level canvas
the missions end on and the camera rig's two pivots."""


def canvas(dark_first=False, dark_id=None):
    """The in-level menu with its panels, the blackout overlay "MenuDarkPanel" (first among the canvas's
    children when `dark_first`; its image given the id `dark_id`) and what the vehicle controller reads:
    the on-screen controls and the camera's countdown."""
    image = {"type": "Image", "fields": {"color": [0, 0, 0, 0]}}
    if dark_id:
        image = {"type": "Image", "id": dark_id, "fields": {"color": [0, 0, 0, 0]}}
    dark = {"name": "MenuDarkPanel", "components": [image]}
    menu = [{"name": "InGame", "id": "inGame"}, {"name": "PauseMenu", "id": "pauseMenu"},
            {"name": "Elementals", "id": "elementals", "children": [
                {"name": "Fail"}, {"name": "Finish"}, {"name": "HideOnEnd"}]}]
    return {"name": "GameCanvas", "tag": "GameController", "components": [
        {"type": "PauseResumeMenu", "fields": {"InGame": {"ref": "inGame"}, "PauseMenu": {"ref": "pauseMenu"},
                                               "Elementals": {"ref": "elementals"}}}],
        "children": [*([dark] + menu if dark_first else menu + [dark]),
                     {"name": "OptionsMenu"},
                     *[{"name": n, "components": [{"type": "TolvaUIController", "fields": {}}]}
                       for n in ["GasP", "BrakeP", "LeftP", "RightP", "handBP", "BoostP"]],
                     {"name": "FillCamObj", "components": [{"type": "Image", "fields": {}}]}]}


def pivots():
    """The camera rig's outside and cabin pivots, found by their tags."""
    return [{"name": "CamObject", "tag": "CamObject", "components": [{"type": "CamObject", "fields": {}}]},
            {"name": "CamInObject", "tag": "CamInObject", "components": [{"type": "InnerCamP", "fields": {}}]}]
