// The time-of-day scene drawn behind the header band: a tinted lake, the day or night picture,
// its glow and ripples, a meteor by night and ten glints. Purely decorative, so the whole tree
// is hidden from assistive technology; all motion lives in the style sheet.
import { glints, sceneForHour, scenePictures } from './scene';

export function SceneBackdrop({ hour }: { hour: number }) {
  const scene = sceneForHour(hour);
  const day = scene === 'dawn';
  return (
    <div class={day ? 'scene morning' : 'scene night'} data-scene={scene} aria-hidden="true">
      <div class="lake" />
      <img class="landscape" src={scenePictures[scene]} alt="" draggable={false} decoding="async" />
      <div class="reflection" />
      <span class="ripple" />
      <span class="ripple late" />
      {day ? null : <span class="meteor" />}
      {glints.map((g) => (
        <span class="glint" style={{ left: `${g.left}%`, top: `${g.top}%`, animationDelay: `${g.delay}s` }} />
      ))}
    </div>
  );
}
