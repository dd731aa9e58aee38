// The browser build's screenshots (linked with --js-library): the frame as the
// BMP holds it, made a PNG by the browser's own encoder and offered as a
// download.
//
// Implements: halvex_web_png, which copies the frame out of the program's
// memory (one copy, so the caller may free it at once) and returns; the rows
// are turned into a picture in a task of their own after the frame, the
// encoding runs off the main thread (canvas.toBlob), and the download is
// offered when the PNG is ready. Nothing is kept afterwards: the canvas is
// let go, and the download's URL revoked once the browser has taken it.
// Does not implement: a PNG in the page's file system (nothing would ever
// read it there), or a colour profile (the pixels are stored as they are).
var LibraryHalvexWebPng = {
  halvex_web_png: function(pixels, width, height, name) {
    var stride = (width * 3 + 3) & ~3;
    var bgr = HEAPU8.slice(pixels, pixels + stride * height);
    var file = UTF8ToString(name);
    file = file.substring(file.lastIndexOf('/') + 1);
    setTimeout(function() {
      var canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      var context = canvas.getContext('2d');
      var image = context.createImageData(width, height);
      // Little-endian words: red in the lowest byte, opaque alpha on top;
      // BMP rows run bottom to top.
      var words = new Uint32Array(image.data.buffer);
      for (var y = 0; y < height; y++) {
        var p = (height - 1 - y) * stride, out = y * width;
        for (var x = 0; x < width; x++, p += 3)
          words[out + x] = 0xFF000000 | bgr[p] << 16 | bgr[p + 1] << 8 | bgr[p + 2];
      }
      bgr = null;
      context.putImageData(image, 0, 0);
      image = null;
      canvas.toBlob(function(blob) {
        canvas.width = canvas.height = 0;  // the bitmap goes now, not at the next collection
        if (!blob) {
          console.error('halvex: screenshot not saved: ' + file + ': the browser could not encode it');
          return;
        }
        var link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = file;
        document.body.appendChild(link);
        link.click();
        link.remove();
        // The download has its own copy once it has begun.
        setTimeout(function() { URL.revokeObjectURL(link.href); }, 1000);
      }, 'image/png');
    }, 0);
  },
};

mergeInto(LibraryManager.library, LibraryHalvexWebPng);
