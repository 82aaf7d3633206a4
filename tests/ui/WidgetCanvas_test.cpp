/*
 * Checks that widgets painting through the platform canvas in their paintEvent produce the
 * expected pixels. Each paint handler wraps a QPainter in a TCanvas with SetPainter before any
 * fill or draw call. Brush and pen colours set on the canvas apply to the calls that follow them.
 * Tests grab the result into an RGB32 image and compare pixels with the alpha byte masked off.
 */
#include "Canvas.h"
#include "Graphics.h"

#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace plat;

namespace {

// A control that paints itself through the platform canvas.
class Swatch : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        TCanvas canvas;
        canvas.SetPainter(&p);
        canvas.Brush().SetColor(clBtnFace);
        canvas.FillRect(Rect(0, 0, width(), height()));
        canvas.Pen().SetColor(clBtnShadow);
        canvas.Brush().SetColor(clRed);
        // The pen draws the border and the brush fills inside. With a height of 20, the right and
        // bottom edges are exclusive, so the border lands on x = 23 and y = 14, which the test
        // checks.
        canvas.Rectangle(4, 4, 24, height() - 5);
    }
};

} // namespace

TEST(WidgetCanvas, PaintEventDrawsThroughTheCanvas)
{
    Swatch w;
    w.resize(40, 20);
    w.show();
    const QImage img = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(img.width(), 40);
    // Masking with 0xFFFFFF drops the alpha byte, so only the RGB parts are compared.
    EXPECT_EQ(img.pixel(1, 1) & 0xFFFFFF, ToQColor(clBtnFace).rgb() & 0xFFFFFF);
    EXPECT_EQ(img.pixel(4, 4) & 0xFFFFFF, ToQColor(clBtnShadow).rgb() & 0xFFFFFF);
    EXPECT_EQ(img.pixel(23, 14) & 0xFFFFFF, ToQColor(clBtnShadow).rgb() & 0xFFFFFF);
    EXPECT_EQ(img.pixel(10, 10) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixel(24, 10) & 0xFFFFFF, ToQColor(clBtnFace).rgb() & 0xFFFFFF);
}

TEST(WidgetCanvas, ScreenResolutionFollowsTheScreenUnlessFixed)
{
    EXPECT_GT(ScreenPixelsPerInch(), 0);
    SetScreenPixelsPerInch(120);
    EXPECT_EQ(ScreenPixelsPerInch(), 120);
    // Zero releases the fixed value, so the resolution follows the screen again.
    SetScreenPixelsPerInch(0);
    EXPECT_NE(ScreenPixelsPerInch(), 0);
}

namespace {

// A child control that draws a red picture with SRCINVERT over its blue
// ground: the copy mode works on the pixels the window already has.
class InvertedPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        TCanvas canvas;
        canvas.SetPainter(&p);
        canvas.Brush().SetColor(clBlue);
        canvas.FillRect(Rect(0, 0, width(), height()));
        TBitmap picture(10, 10);
        picture.Canvas().Brush().SetColor(clRed);
        picture.Canvas().FillRect(Rect(0, 0, 10, 10));
        canvas.SetCopyMode(cmSrcInvert);
        // The 10x10 picture at (5,5) covers child pixels 5 through 14, where SRCINVERT XORs its
        // red with the blue already painted.
        canvas.Draw(5, 5, picture);
    }
};

} // namespace

TEST(WidgetCanvas, CopyModesWorkOnTheWindowsPixels)
{
    QWidget window;
    window.resize(60, 40);
    window.setAutoFillBackground(true);
    InvertedPicture child(&window);
    child.setGeometry(7, 3, 30, 30);
    window.show();
    // Waiting for exposure lets the screen grab below read a window that has been shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage rendered = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage onScreen = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    // The widget's own rendering and the pixels on screen must both show the inverted result.
    for (const QImage* img : {&rendered, &onScreen}) {
        ASSERT_EQ(img->width(), 60);
        EXPECT_EQ(img->pixel(7 + 5, 3 + 5) & 0xFFFFFF, 0xFF00FFu);   // red xor blue
        // The child offset (7,3) plus the picture's far corner at 14 gives the last inverted
        // pixel.
        EXPECT_EQ(img->pixel(7 + 14, 3 + 14) & 0xFFFFFF, 0xFF00FFu);
        EXPECT_EQ(img->pixel(7 + 15, 3 + 15) & 0xFFFFFF, 0x0000FFu); // the blue ground
        EXPECT_EQ(img->pixel(7 + 4, 3 + 4) & 0xFFFFFF, 0x0000FFu);
    }
}
