// The app mark, inlined into the main module as a data: URL: the page's icon link and the
// brand image at the top of the sidebar both use it.
import markUrl from '../design/brand/mark.png?inline';

export const appMarkUrl: string = markUrl;

export function installAppIcon(doc: Document = document): void {
  let link = doc.querySelector<HTMLLinkElement>('link[rel="icon"]');
  if (!link) {
    link = doc.createElement('link');
    link.rel = 'icon';
    doc.head.appendChild(link);
  }
  link.type = 'image/png';
  link.href = appMarkUrl;
}
