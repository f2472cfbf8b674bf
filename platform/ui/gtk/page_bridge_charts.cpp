// The page bridge's charts: a chart control's redraws told to the page, its picture drawn at
// the size the page shows it (and kept while the chart is clean), and its clicks.
#include "com/error_info.h"
#include "com/object.h"
#include "page_bridge.h"

namespace ui::gtk {

// Hears a chart's redraws.
class PageBridge::ViewSink final : public ComObject<ViewSink, IViewChangeSink> {
 public:
  explicit ViewSink(std::function<void()> changed) : changed_(std::move(changed)) {}
  void OnViewChange() override {
    if (changed_) changed_();
  }

 private:
  std::function<void()> changed_;
};

void PageBridge::WatchChart(IControlView* chart, int handle) {
  const auto sink = ViewSink::Create<IViewChangeSink>([this, handle] { ChartChanged(handle); });
  chart->SetViewChangeSink(sink.get());
}

void PageBridge::ChartChanged(int handle) {
  const auto it = handles_.find(handle);
  if (it == handles_.end() || resizing_) return;
  changed_charts_[handle] = ++it->second.version;
  // A redraw outside a call of the page reaches it at once; within a call the reply says so.
  if (host_.run_script) {
    host_.run_script("Tessaron._charts({\"" + std::to_string(handle) +
                     "\":" + std::to_string(it->second.version) + "})");
  }
}

std::optional<std::string> PageBridge::ClickChart(int handle, const std::vector<Variant>& args,
                                                  std::string* error) {
  const auto it = handles_.find(handle);
  if (it == handles_.end() || !it->second.chart) {
    *error = "the page holds no chart " + std::to_string(handle);
    return std::nullopt;
  }
  LONG x = 0, y = 0, button = 0;
  if (args.size() != 3 || FAILED(VariantToLong(args[0], &x)) ||
      FAILED(VariantToLong(args[1], &y)) || FAILED(VariantToLong(args[2], &button))) {
    *error = "a click needs x, y and a button";
    return std::nullopt;
  }
  if (button != 0) return Reply(Variant());             // the charts take left clicks only
  const ComPtr<IControlView> chart = it->second.chart;  // the click may release the handle
  DropErrorInfo();
  const HRESULT hr = chart->LeftButtonDown(x, y);
  if (FAILED(hr)) {
    *error = ErrorText(hr, "the click failed");
    return std::nullopt;
  }
  return Reply(Variant());
}

bool PageBridge::ChartPng(int handle, int width, int height, std::string* png, std::string* error) {
  const auto it = handles_.find(handle);
  if (it == handles_.end() || !it->second.chart) {
    *error = "no chart " + std::to_string(handle);
    return false;
  }
  Held& held = it->second;
  if (held.png_version == held.version && held.png_width == width && held.png_height == height) {
    *png = held.png;
    return true;
  }
  LONG w = 0, h = 0;
  held.chart->GetExtent(&w, &h);
  // A new size marks the control dirty without being a redraw the page must hear of.
  resizing_ = true;
  const HRESULT sized = w != width || h != height ? held.chart->SetExtent(width, height) : S_OK;
  resizing_ = false;
  if (FAILED(sized)) {
    *error = "a chart cannot be drawn at " + std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  std::string bytes;
  if (FAILED(held.chart->PaintPng(&bytes))) {
    *error = "the chart cannot be drawn";
    return false;
  }
  const auto again = handles_.find(handle);  // the paint may have run the page's events
  if (again == handles_.end()) {
    *png = std::move(bytes);
    return true;
  }
  again->second.png = bytes;
  again->second.png_width = width;
  again->second.png_height = height;
  again->second.png_version = again->second.version;
  *png = std::move(bytes);
  return true;
}

}  // namespace ui::gtk
