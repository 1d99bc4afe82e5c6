// The schemes that serve the framework's virtual hosts inside the engine.
// Pages and the framework name them by https addresses under reserved
// .invalid hosts; the engine cannot serve https itself, so the request
// interceptor routes those addresses to these schemes (same host and path),
// and the host translates them back wherever an address leaves the engine.
#pragma once

#include <QString>

class QWebEngineProfile;

namespace vuro::webview::qt {

inline constexpr char kResourceScheme[] = "vuro-resource";
inline constexpr char kAssetScheme[] = "vuro-asset";
inline constexpr char kAssetHostName[] = "vuro-assets.invalid";

// Installs the scheme handlers on a profile, once per profile.
void install_scheme_handlers(QWebEngineProfile* profile);

// The folder the asset host serves; the executable's "assets" folder until
// a view with a staged site names one.
void set_asset_folder(const QString& folder);

}  // namespace vuro::webview::qt
