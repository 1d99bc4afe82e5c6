// A paint device for the Qt layer's tests that keeps where each run of
// text was drawn, so a test can check the order pieces of text read in.
#pragma once

#include <vector>

#include <QPaintDevice>
#include <QPaintEngine>
#include <QString>
#include <QTextItem>

namespace xaml_test {

// A paint device that keeps where each piece of text was drawn.
class TextRecorder final : public QPaintDevice {
public:
    struct Piece {
        double x;
        QString text;
    };
    std::vector<Piece> pieces;

    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth: return 400;
            case PdmHeight: return 200;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return 96;
            case PdmDepth: return 32;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
            default: return 0;
        }
    }

private:
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(TextRecorder& owner) : owner_(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            owner_.pieces.push_back({at.x(), item.text()});
        }
        Type type() const override { return User; }

    private:
        TextRecorder& owner_;
    };
    mutable Engine engine_{*this};
};

}  // namespace xaml_test
