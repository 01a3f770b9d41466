# The pictures both upscaler benches judge by: photo-like, drawn, text,
# gradients and alpha, each 64 px. Needs $work, $convert and $font.
picture() {  # name, PNG24 or PNG32, then ImageMagick arguments producing it
  local name="$1" format="$2"; shift 2
  [ -f "$work/$name.png" ] || "$convert" "$@" -depth 8 "$format:$work/$name.png"
}
picture photo PNG24 rose: -resize '64x64!'
picture logo PNG24 -size 64x64 xc:'#f4f1e8' -fill '#c8102e' -draw 'circle 32,32 32,8' \
  -fill '#1d3557' -draw 'rectangle 14,40 50,50'
picture text PNG24 -size 64x64 xc:white -fill black -font "$font" -pointsize 15 \
  -draw "text 2,24 '가격'" -draw "text 2,50 '1,500'"
picture gradients PNG24 -size 64x32 gradient:'#203060-#e0c080' \( -size 64x32 radial-gradient:'#f0e0d0-#406040' \) \
  -append
picture alpha PNG32 -size 64x64 xc:none -fill '#2a9d8f' -draw 'roundrectangle 6,6 58,58 12,12' \
  -fill '#e9c46a' -draw 'circle 32,32 32,18'
