#pragma once

namespace ads {

// How far down from the top edge of the screen a banner shown there reaches now, in screen pixels: a
// network's strip at the top (the simulated SDKs' top banners) or the in-house top or smart banner's
// window; 0 while none shows. Screens keep their titles below it.
float TopBannerBottom();

}  // namespace ads
