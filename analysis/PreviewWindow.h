#pragma once

class QPrintPreviewDialog;

// The print previews of the program open maximized, so that every button of their toolbar (page
// setup and print included) shows from an 800-pixel wide screen on; the skin keeps the preview's
// tool buttons compact for that.
class PreviewWindow
{
public:
    static void prepare(QPrintPreviewDialog* preview);
};
