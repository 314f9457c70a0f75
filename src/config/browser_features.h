// The embedded browser's feature settings: what the client asks of the engine for every
// view, and for each browser feature the client wants, the engine setting that stands for
// it or the note that the engine has it built in.
#ifndef ARDENTIA_CONFIG_BROWSER_FEATURES_H
#define ARDENTIA_CONFIG_BROWSER_FEATURES_H

#include <span>

typedef struct _WebKitSettings WebKitSettings;

namespace ardentia {

struct BrowserFeature {
  const char* feature;      // the behaviour the client wants
  const char* counterpart;  // the engine's setting for it, or how the engine provides it
  bool built_in;            // true when no setting is needed (or none exists)
};

// The features in the order they are applied.
std::span<const BrowserFeature> BrowserFeatureTable();

// Applies the features to `settings`. Every view's settings go through here.
void ApplyBrowserFeatures(WebKitSettings* settings);

// The settings every view of the client shares, with the features applied; created by
// ApplyFeatureSettings (or on first use). Owned by the process.
WebKitSettings* BrowserSettings();

// The start-up step: prepares the shared settings before any view exists.
void ApplyFeatureSettings();

}  // namespace ardentia

#endif
